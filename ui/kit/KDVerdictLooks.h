// How the screens show what the name and password rules decided: the text of
// a refusal or a grade, and its colour on the verdict's label and on the
// field's frame.
#pragma once

#include <QString>

class QLabel;

class KDVerdictLooks
{
public:
    // The common text of a rule's key; nothing for an empty key.
    static QString text(const QString &key);
    // Verdict colours as the screens apply them, on the label's own object
    // name so that the style does not reach its children.
    static void setTextColour(QLabel *label, int paletteIndex);
    static void setFrameColour(QLabel *label, int paletteIndex);
};
