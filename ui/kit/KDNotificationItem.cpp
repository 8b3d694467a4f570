#include "KDNotificationItem.h"
#include "ui_KDNotificationItem.h"

#include <QFontMetrics>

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

int KDNotificationItem::heightForText(int w) const
{
    ui->labelText->ensurePolished();
    const QFontMetrics metrics(ui->labelText->font());
    const int needed = metrics
                           .boundingRect(QRect(0, 0, w - 30, 100000), Qt::TextWordWrap,
                                         ui->labelText->text().trimmed())
                           .height();
    // One line always fits the smallest row.
    return needed > metrics.lineSpacing() ? needed + 6 : 0;
}

void KDNotificationItem::resizeTo(int w, int h)
{
    setGeometry(0, 0, w, h);
    ui->labelText->setGeometry(ui->labelText->x(), ui->labelText->y(), w - 30, h - 6);
}
