// Looks several screens share, by role, so that a screen names the look it
// wants instead of copying its style-sheet text. `selector` names the
// widgets a look applies to, as a style sheet does
// ("QPushButton#pushButtonBack").
#pragma once

#include <QString>

namespace KD {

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

} // namespace KD
