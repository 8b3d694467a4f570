#include "KDLineEdit.h"

#include "KDStyle.h"

#include <QKeyEvent>
#include <QPalette>

namespace {

void lightenPlaceholder(QLineEdit *edit)
{
    const QColor grey = KD::paletteColor(7);
    QPalette colours = edit->palette();
    if (colours.color(QPalette::PlaceholderText) == grey)
        return;
    colours.setColor(QPalette::PlaceholderText, grey);
    edit->setPalette(colours);
}

// A style sheet's colours reach the field as a palette change, at its polish
// and at every later change of style; the grey is set again after each.
class PlaceholderGrey : public QObject
{
public:
    explicit PlaceholderGrey(QLineEdit *edit) : QObject(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
            lightenPlaceholder(static_cast<QLineEdit *>(watched));
        return false;
    }
};

} // namespace

void KD::keepPlaceholderGrey(QLineEdit *edit)
{
    edit->installEventFilter(new PlaceholderGrey(edit));
    lightenPlaceholder(edit);
}

KDLineEdit::KDLineEdit(QWidget *parent) : QLineEdit(parent)
{
    KD::keepPlaceholderGrey(this);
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
