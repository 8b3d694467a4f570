#!/usr/bin/env python3
"""Renders the program's images from the SVG drawings beside this script.

Run by hand after changing a drawing or adding one to IMAGES; the generated
files are committed, so building the program does not need this script.
Needs rsvg-convert (Debian package librsvg2-bin) and Python 3 only.

    python3 resources/art/generate.py
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ART = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(ART, "..", "images"))

# (drawing, file written under resources/images, width, height)
IMAGES = [
    ("button-ok-static.svg", "Button_OK_Static.png", 100, 30),
    ("button-ok-click.svg", "Button_OK_Click.png", 100, 30),
    ("button-cancel-static.svg", "Button_CANCEL_Static.png", 100, 30),
    ("button-cancel-click.svg", "Button_CANCEL_Click.png", 100, 30),
    ("close-large.svg", "CloseWin10_Gris.png", 45, 29),
    ("close-large-press.svg", "CloseWin10_Press.png", 45, 29),
    ("close-small.svg", "Close_Small.png", 15, 15),
    ("close-small-press.svg", "Close_Small_Press.png", 15, 15),
    ("bullet.svg", "Bullet.png", 13, 13),
    ("combo-down-arrow.svg", "CBDownArrow.png", 16, 16),
    # The weekly planning grid's half-hour cells.
    ("atom-left.svg", "AtomLeft.png", 12, 24),
    ("atom-right.svg", "AtomRight.png", 12, 24),
    ("atom-left-set.svg", "AtomLeftSet.png", 12, 24),
    ("atom-right-set.svg", "AtomRightSet.png", 12, 24),
    # Category groups: the lines' switches, the fold arrow, the state button
    # and the header images by group.
    ("switch-on.svg", "ActiveSmall.png", 36, 18),
    ("switch-off.svg", "BlockSmall.png", 36, 18),
    ("switch-on-disabled.svg", "ActiveSmallDisable.png", 36, 18),
    ("switch-off-disabled.svg", "BlockSmallDisable.png", 36, 18),
    ("fold-up.svg", "Categories_Up.png", 20, 20),
    ("fold-down.svg", "Categories_Down.png", 20, 20),
    ("state-allowed.svg", "Authorise.png", 100, 20),
    ("state-blocked.svg", "Blocked.png", 100, 20),
    ("state-blocked-disabled.svg", "CategoryGroupBlockedDisabled.png", 100, 20),
    ("state-mixed.svg", "Personality.png", 100, 20),
    ("group-art.svg", "Art.png", 20, 20),
    ("group-portal.svg", "Parent_NewPortal.png", 20, 20),
    ("group-others.svg", "Parent_Others.png", 20, 20),
    ("group-chat.svg", "Parent_Chat.png", 20, 20),
    ("group-risk.svg", "Parent_Risk.png", 20, 20),
    ("group-popup.svg", "Parent_Popup.png", 20, 20),
    ("group-unknown.svg", "Parent_Unknown.png", 20, 20),
    ("group-messenger.svg", "Parent_Messenger.png", 20, 20),
    ("group-search.svg", "Parent_Search.png", 20, 20),
    ("group-adult.svg", "Parent_Sex.png", 20, 20),
    ("group-malicious.svg", "Parent_Malicious.png", 20, 20),
    ("group-violence.svg", "Parent_Violence.png", 20, 20),
    ("group-social.svg", "Parent_SocialNetwork.png", 20, 20),
    ("group-portrait.svg", "Portrait.png", 20, 20),
    # The site list's row buttons, and the error mark.
    ("url-delete.svg", "Delete.png", 15, 15),
    ("url-edit.svg", "Edit.png", 15, 15),
    ("url-confirm.svg", "Edit_Confirm.png", 15, 15),
    ("error.svg", "Icon_Error.png", 20, 20),
    # The activity chart: browsing at night, browsing by day only.
    ("night.svg", "Night.png", 16, 16),
    ("not-night.svg", "NotNight.png", 16, 16),
    # The help slideshow's page marker; its pictures are rendered from the
    # real screens by tools/tipsshots (build/tipsshots), not drawn here.
    ("radio-checked.svg", "Radio_Checked.png", 16, 16),
    # Start-up and the home screen: splash, profile pictures by level (and
    # disabled), the parents' picture, tiles and the list's scroll buttons.
    ("splash.svg", "KDSarvolt.png", 420, 260),
    ("avatar-child3.svg", "ChildProfile.png", 70, 70),
    ("avatar-child3-disabled.svg", "ChildProfile_Disable.png", 70, 70),
    ("avatar-preteen.svg", "PreTeenager.png", 70, 70),
    ("avatar-preteen-disabled.svg", "PreTeenager_Disable.png", 70, 70),
    ("avatar-teen.svg", "Teenager.png", 70, 70),
    ("avatar-teen-disabled.svg", "Teenager_Disable.png", 70, 70),
    ("avatar-adult.svg", "AdultProfile.png", 70, 70),
    ("avatar-adult-disabled.svg", "AdultProfile_Disable.png", 70, 70),
    ("avatar-child6.svg", "6YearsOld.png", 70, 70),
    ("avatar-child6-disabled.svg", "6YearsOld_Disable.png", 70, 70),
    ("avatar-custom.svg", "Custom.png", 70, 70),
    ("avatar-custom-disabled.svg", "Custom_Disable.png", 70, 70),
    ("avatar-parent.svg", "Parent.png", 220, 220),
    ("gear.svg", "Gear.png", 16, 16),
    ("add-user.svg", "AddUser.png", 50, 50),
    ("protection-on.svg", "Active.png", 85, 32),
    # The statistics consent switch, off, and both states while pressed.
    ("protection-off.svg", "InActive.png", 85, 32),
    ("protection-on-click.svg", "Active_Click.png", 85, 32),
    ("protection-off-click.svg", "InActive_Click.png", 85, 32),
    ("scroll-up.svg", "ButtonUp_Normal.png", 34, 18),
    ("scroll-up-disabled.svg", "ButtonUp_Disable.png", 34, 18),
    ("scroll-down.svg", "ButtonDown_Normal.png", 34, 18),
    ("scroll-down-disabled.svg", "ButtonDown_Disable.png", 34, 18),
    # The about box's logo, the choice after log-in's two icons and the child
    # log-in's combo arrow.
    ("about-logo.svg", "logoKDW2.png", 171, 171),
    ("choice-user.svg", "Icon_User.png", 70, 70),
    ("choice-settings.svg", "Icon_Settings.png", 70, 70),
    ("combo-down-arrow-light.svg", "DownArrow.png", 16, 16),
    # The password recovery's two methods, each not chosen and chosen.
    ("recovery-mail.svg", "Envelop_UnCheck.png", 70, 70),
    ("recovery-mail-set.svg", "Envelop_Set.png", 70, 70),
    ("recovery-question.svg", "Question_UnCheck.png", 70, 70),
    ("recovery-question-set.svg", "Question_Set.png", 70, 70),
    # The log-in dialogs: the password eye in its three states and the
    # greyed OK button.
    ("eye-normal.svg", "Eye_Normal_Black.png", 24, 24),
    ("eye-hover.svg", "Eye_Blue_Black.png", 24, 24),
    ("eye-pressed.svg", "Eye_White.png", 24, 24),
    ("button-disabled.svg", "Cancel_Disable.png", 100, 30),
    # The child settings: the way back home and the five tab buttons, each
    # plain, under the mouse and open.
    # The child settings' large picture of the child, by level (and disabled).
    ("avatar-child3.svg", "Age3.png", 181, 181),
    ("avatar-child3-disabled.svg", "Age3_Disable.png", 181, 181),
    ("avatar-child6.svg", "Age6.png", 181, 181),
    ("avatar-child6-disabled.svg", "Age6_Disable.png", 181, 181),
    ("avatar-preteen.svg", "Age9.png", 181, 181),
    ("avatar-preteen-disabled.svg", "Age9_Disable.png", 181, 181),
    ("avatar-teen.svg", "Age13.png", 181, 181),
    ("avatar-teen-disabled.svg", "Age13_Disable.png", 181, 181),
    ("avatar-adult.svg", "Age18.png", 181, 181),
    ("avatar-adult-disabled.svg", "Age18_Disable.png", 181, 181),
    ("avatar-custom.svg", "AgeCustom.png", 181, 181),
    ("avatar-custom-disabled.svg", "AgeCustom_Disable.png", 181, 181),
    ("button-back-parent.svg", "ButtonBackParent.png", 190, 45),
    ("menu-activite.svg", "menu-activite.png", 95, 65),
    ("menu-activite-hover.svg", "menu-activite-hover.png", 95, 65),
    ("menu-activite-selected.svg", "menu-activite-selected.png", 95, 65),
    ("menu-profil.svg", "menu-profil.png", 95, 65),
    ("menu-profil-hover.svg", "menu-profil-hover.png", 95, 65),
    ("menu-profil-selected.svg", "menu-profil-selected.png", 95, 65),
    ("menu-planning.svg", "menu-planning.png", 95, 65),
    ("menu-planning-hover.svg", "menu-planning-hover.png", 95, 65),
    ("menu-planning-selected.svg", "menu-planning-selected.png", 95, 65),
    ("menu-categories.svg", "menu-categories.png", 95, 65),
    ("menu-categories-hover.svg", "menu-categories-hover.png", 95, 65),
    ("menu-categories-selected.svg", "menu-categories-selected.png", 95, 65),
    ("menu-sites.svg", "menu-sites.png", 95, 65),
    ("menu-sites-hover.svg", "menu-sites-hover.png", 95, 65),
    ("menu-sites-selected.svg", "menu-sites-selected.png", 95, 65),
    # The categories page's way back to the filters.
    ("retour.svg", "Retour.png", 200, 30),
    # The level chooser's dark list arrow and the profile wizard's step
    # buttons (back, forward, create), each plain, pressed or greyed.
    ("combo-down-arrow-black.svg", "DownArrow_Black.png", 16, 16),
    ("nav-previous.svg", "Previous.png", 122, 32),
    ("nav-next.svg", "Next_Hover.png", 122, 32),
    ("nav-next-press.svg", "Next_Press.png", 122, 32),
    ("nav-next-disabled.svg", "Next_Disable.png", 122, 32),
    ("nav-finish.svg", "Finish_Hover.png", 122, 32),
    ("nav-finish-press.svg", "Finish_Press.png", 122, 32),
    # The planning grid's legend.
    ("nav-blocked.svg", "Navigation_Blocked.png", 16, 16),
    ("nav-authorised.svg", "Navigation_Authorised.png", 16, 16),
    # The parent account page: its three blocks' pictures, the fields' eye
    # (the send button shares the wizard's).
    ("key-parent.svg", "TheKeyParent.png", 70, 70),
    ("envelope-unset.svg", "Envelop_Unset.png", 70, 70),
    ("eye-normal.svg", "Eye_Normal.png", 24, 24),
    ("eye-hover.svg", "Eye_Blue.png", 24, 24),
    # The account tab's protection switch, on and off, each plain and pressed.
    ("protection-on.svg", "Actif.png", 85, 32),
    ("protection-on-press.svg", "Actif_Click.png", 85, 32),
    ("protection-off-account.svg", "InActif.png", 85, 32),
    ("protection-off-press.svg", "InActif_Click.png", 85, 32),
]

# The window icon: the detailed drawing from 32 pixels up, the bolder one below.
ICON = "app.ico"
ICON_SIZES = [(16, "app-small.svg"), (24, "app-small.svg"), (32, "app.svg"),
              (48, "app.svg"), (64, "app.svg"), (256, "app.svg")]

# The tray icons: the logged-in profile's picture (the home screen's, by
# level), the locked shield while nobody is logged in and the open one; each
# also with the update mark over its top right corner (NAME_update.ico).
TRAY_ICONS = [
    ("avatar-child3.svg", "ChildProfile"),
    ("avatar-preteen.svg", "PreTeenager"),
    ("avatar-teen.svg", "Teenager"),
    ("avatar-adult.svg", "AdultProfile"),
    ("avatar-child6.svg", "6YearsOld"),
    ("avatar-custom.svg", "Custom"),
    ("avatar-parent.svg", "Parent"),
    ("tray-unlock.svg", "unlock"),
    ("tray-lock.svg", "lock"),
]
TRAY_SIZES = [16, 24, 32, 48]
UPDATE_MARK = "update-mark.svg"

# The title bars' logo: a BMP has no transparency, so it is drawn on the
# title bars' own background.
LOGO = ("app-small.svg", "app.bmp", 25, 25, "#f5f5f5")


def render(svg, width, height, background=None):
    """PNG bytes of the drawing at the given size."""
    with open(os.path.join(ART, svg), "rb") as f:
        return render_text(f.read(), width, height, background)


def render_text(text, width, height, background=None):
    """PNG bytes of an SVG document given as bytes."""
    command = ["rsvg-convert", "-w", str(width), "-h", str(height)]
    if background:
        command += ["-b", background]
    return subprocess.run(command, input=text, check=True, capture_output=True).stdout


def svg_parts(svg):
    """(viewBox, content inside the root element) of a drawing."""
    with open(os.path.join(ART, svg), encoding="utf-8") as f:
        text = f.read()
    root = re.search(r"<svg[^>]*>", text)
    viewbox = re.search(r'viewBox="([^"]+)"', root.group(0)).group(1)
    return viewbox, text[root.end():text.rindex("</svg>")]


def with_update_mark(svg):
    """An SVG document of the drawing with the update mark laid over it."""
    viewbox, content = svg_parts(svg)
    mark_box, mark = svg_parts(UPDATE_MARK)
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s">'
            '<svg x="0" y="0" width="32" height="32" viewBox="%s">%s</svg>%s</svg>'
            % (mark_box, viewbox, content, mark)).encode("utf-8")


def decode_png(data):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA PNG as rsvg-convert writes it."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, bpp = 8, b"", 0, 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError("expected 8-bit RGB or RGBA without interlacing")
            bpp = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 0xFF
        if bpp == 3:
            rows.append(b"".join(bytes(line[x:x + 3]) + b"\xff" for x in range(0, stride, 3)))
        else:
            rows.append(bytes(line))
        previous = line
    return width, height, rows


def bmp24(width, height, rows):
    """A 24-bit BMP file of opaque RGBA rows."""
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for x in range(width):
            r, g, b, _ = row[x * 4:x * 4 + 4]
            line += bytes((b, g, r))
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(pixels), 0, 0, 54) + header + pixels


def ico_entry_bitmap(width, height, rows):
    """One icon image in the classic form: 32-bit BGRA rows bottom-up and an AND mask."""
    pixels = bytearray()
    for row in reversed(rows):
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            if row[x * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def ico(images):
    """An ICO file; images is a list of (size, bytes of the entry)."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b"", b""
    for size, blob in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs += blob
    return directory + entries + blobs


def icon_file(pngs):
    """An ICO file of PNG renderings by size; sizes from 256 up stay PNG inside."""
    entries = []
    for size, png in pngs:
        entries.append((size, png if size >= 256 else ico_entry_bitmap(*decode_png(png))))
    return ico(entries)


def write(name, data):
    path = os.path.join(OUT, name)
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", os.path.relpath(path, os.path.join(ART, "..", "..")))


def main():
    os.makedirs(OUT, exist_ok=True)
    for svg, name, width, height in IMAGES:
        write(name, render(svg, width, height))

    svg, name, width, height, background = LOGO
    write(name, bmp24(*decode_png(render(svg, width, height, background))))

    # Large sizes stay PNG inside the icon, as Windows writes them.
    write(ICON, icon_file([(size, render(svg, size, size)) for size, svg in ICON_SIZES]))

    for svg, name in TRAY_ICONS:
        write(name + ".ico", icon_file([(size, render(svg, size, size)) for size in TRAY_SIZES]))
        marked = with_update_mark(svg)
        write(name + "_update.ico",
              icon_file([(size, render_text(marked, size, size)) for size in TRAY_SIZES]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
