// Looks several screens share, by role, so that a screen names the look it
// wants instead of copying its style-sheet text. `selector` names the
// widgets a look applies to, as a style sheet does
// ("QPushButton#pushButtonBack").
#pragma once

#include <QString>

class QWidget;

namespace KD {

// The tooltips' colours, which every screen appends to its own style sheets.
QString toolTipStyle();
// The text cut to the widget's width in its font, "..." marking the cut; the
// text unchanged when it fits, or when nothing sensible can be cut.
QString elideToWidth(const QString &text, const QWidget *widget);

// No frame or outline drawn around the focused widget.
QString noFocusFrame(const QString &selector);
// A button drawn by its picture alone, without border or focus frame; the
// pictures under the mouse and while pressed, when given, replace it then.
QString pictureButtonStyle(const QString &selector, const QString &picture,
                           const QString &hoverPicture = QString(),
                           const QString &pressedPicture = QString());
// The eye that shows a typed password while pressed: a picture button whose
// eye is drawn once, in the middle.
QString revealButtonStyle(const QString &selector);

// Text in a colour given as style-sheet text (a palette colour).
QString textColour(const QString &selector, const QString &colour);
// Text in a colour over whatever lies behind the widget.
QString transparentText(const QString &selector, const QString &colour);
// A widget filled with one colour.
QString backgroundColour(const QString &selector, const QString &colour);
// A link drawn as underlined text.
QString linkStyle(const QString &selector, const QString &colour);
// A link button drawn as underlined text alone, whatever frame or fill its
// window's style gives every widget.
QString plainLinkStyle(const QString &selector, const QString &colour);
// A frame drawn around the widget while it has the keyboard focus, for
// widgets that draw no focus of their own.
QString focusFrame(const QString &selector, const QString &colour);
// A list without frame whose row under the mouse, and the selected one,
// take the given colour.
QString hoverRowsStyle(const QString &selector, const QString &colour);
// The lists' narrow grey vertical scroll bar.
QString thinScrollBarStyle();

} // namespace KD
