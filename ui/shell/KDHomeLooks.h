// The home screen's looks: the rows' pictures and texts by protection level,
// and the style sheets and icons of its list and buttons.
#pragma once

#include <QIcon>
#include <QString>

namespace KDHomeLooks {

struct LevelLook
{
    const char *avatar;
    const char *disabledAvatar;
    const char *textKey;
};

// The look of a protection level, 1 to 6; null for any other level.
const LevelLook *levelLook(int level);

// One picture in every state of the scroll button of that object name.
QString scrollButtonStyle(const char *name, const QString &image);
// The profile list: no frame, the palette's highlight on hovered, selected
// and focused rows.
QString listStyle();
// The parent settings button: plain text, greyed when disabled.
QString parentSettingsStyle();
// The gear, greyed with the text when the button is disabled.
QIcon parentSettingsIcon();

} // namespace KDHomeLooks
