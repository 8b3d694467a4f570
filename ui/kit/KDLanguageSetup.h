// Second base class of the screens that take their texts from the language
// store. The link between a widget and its text is by name only: the group is
// the screen's object name, the key the widget's object name.
#pragma once

#include <QList>
#include <QObject>

class QWidget;

class KDLanguageSetup
{
public:
    KDLanguageSetup() = default;

    // Applies the texts of the screen's group to the given children and to
    // their own children (one level deeper, with a title bar's children
    // getting only captions and tool tips). Screens pass children() at the
    // end of their constructors; texts they set afterwards win.
    static void setupLanguage(QWidget *screen, QList<QObject *> children);

protected:
    // Screens are never deleted through this base.
    ~KDLanguageSetup() = default;
};

Q_DECLARE_INTERFACE(KDLanguageSetup, "KDLanguageSetup")
