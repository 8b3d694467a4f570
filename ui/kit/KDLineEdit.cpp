#include "KDLineEdit.h"

#include <QKeyEvent>

KDLineEdit::KDLineEdit(QWidget *parent) : QLineEdit(parent) {}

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
