#include "KDLanguageSetup.h"

#include "KDLanguage.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <initializer_list>

namespace {

bool isKind(QObject *object, std::initializer_list<const char *> kinds)
{
    const char *name = object->metaObject()->className();
    for (const char *kind : kinds) {
        if (qstrcmp(name, kind) == 0)
            return true;
    }
    return false;
}

// Kinds are recognised by the exact class name, so a subclass that is not
// listed keeps its own texts even when its base would take one.
void applyToWidget(QObject *object, const QString &text)
{
    if (isKind(object, {"QLabel", "KDLabel", "KDLabelClick"})) {
        if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(text);
    } else if (isKind(object, {"QPushButton", "KDPushButton"})) {
        if (auto *button = qobject_cast<QAbstractButton *>(object)) {
            button->setText(text);
            button->setToolTip(text);
        }
    } else if (isKind(object, {"QLineEdit", "KDLineEdit"})) {
        if (auto *edit = qobject_cast<QLineEdit *>(object))
            edit->setPlaceholderText(text);
    } else if (isKind(object, {"QRadioButton"})) {
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setText(text);
    }
}

void applyToTitleBarChild(QObject *object, const QString &text)
{
    if (isKind(object, {"QLabel", "KDLabel"})) {
        if (auto *label = qobject_cast<QLabel *>(object))
            label->setText(text);
    } else if (isKind(object, {"QPushButton", "KDPushButton"})) {
        if (auto *button = qobject_cast<QAbstractButton *>(object))
            button->setToolTip(text);
    }
}

} // namespace

void KDLanguageSetup::setupLanguage(QWidget *screen, QList<QObject *> children)
{
    if (!screen)
        return;
    const KDLanguage *store = KDLanguage::getInstance();
    const QString group = screen->objectName();
    for (QObject *child : children) {
        applyToWidget(child, store->getText(group, child->objectName()));
        // Copied first: applying a text never adds children, but the list
        // must not change under the loop whatever a widget does.
        const QObjectList grandChildren = child->children();
        const bool titleBar = isKind(child, {"KDTitleBar"});
        for (QObject *grandChild : grandChildren) {
            const QString text = store->getText(group, grandChild->objectName());
            if (titleBar)
                applyToTitleBarChild(grandChild, text);
            else
                applyToWidget(grandChild, text);
        }
    }
}
