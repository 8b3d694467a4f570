#include "KDNotificationItem.h"
#include "ui_KDNotificationItem.h"

#include <QLabel>
#include <QPixmap>

KDNotificationItem::KDNotificationItem(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDNotificationItem)
{
    ui->setupUi(this);
    // A QWidget subclass paints no style-sheet background of its own.
    setAttribute(Qt::WA_StyledBackground, true);
}

KDNotificationItem::~KDNotificationItem()
{
    delete ui;
}

void KDNotificationItem::setText(const QString &text)
{
    ui->labelText->setText(text);
}

int KDNotificationItem::textWidth() const
{
    return ui->labelText->width();
}

QFont KDNotificationItem::textFont() const
{
    return ui->labelText->font();
}

int KDNotificationItem::heightForText(int w)
{
    // Measured by the label itself, with the font, border and margins it is
    // drawn with once it sits in the pop-up. The line feed that ends every
    // row's text adds no visible line: the text is aligned to the top.
    QLabel *label = ui->labelText;
    label->ensurePolished();
    const QString shown = label->text();
    QString trimmed = shown;
    while (trimmed.endsWith(QLatin1Char('\n')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return 0;
    label->setText(trimmed);
    const int needed = label->heightForWidth(w - 30);
    label->setText(shown);
    return needed > 0 ? needed + 6 : 0;
}

void KDNotificationItem::resizeTo(int w, int h)
{
    setGeometry(0, 0, w, h);
    ui->labelText->setGeometry(ui->labelText->x(), ui->labelText->y(), w - 30, h - 6);
}
