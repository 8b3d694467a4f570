#include "KDLineEdit.h"

#include "KDStyle.h"

#include <QKeyEvent>
#include <QPalette>

KDLineEdit::KDLineEdit(QWidget *parent) : QLineEdit(parent) {}

bool KDLineEdit::event(QEvent *event)
{
    const bool handled = QLineEdit::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        lightenPlaceholder();
    return handled;
}

void KDLineEdit::lightenPlaceholder()
{
    const QColor grey = KD::paletteColor(7);
    QPalette colours = palette();
    if (colours.color(QPalette::PlaceholderText) == grey)
        return;
    colours.setColor(QPalette::PlaceholderText, grey);
    setPalette(colours);
}

void KDLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focussed(true);
}

void KDLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focussed(false);
}

void KDLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        clear();
        emit focussed(false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}
