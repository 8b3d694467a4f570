#include "KDNotificationItem.h"

#include <QLabel>
#include <QPixmap>

struct Ui_KDNotificationItem
{
    QLabel *labelText;
    QLabel *labelCursor;

    void setupUi(QWidget *item)
    {
        if (item->objectName().isEmpty())
            item->setObjectName(QStringLiteral("KDNotificationItem"));
        item->resize(220, 20);
        item->setStyleSheet(
            QStringLiteral("border:none;\nbackground-color:transparent;\ncolor:white;"));

        labelText = new QLabel(item);
        labelText->setObjectName(QStringLiteral("labelText"));
        labelText->setGeometry(16, 3, 194, 13);
        labelText->setFont(QFont(QStringLiteral("Arial"), 10));
        labelText->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
        labelText->setWordWrap(true);
        labelText->setText(QStringLiteral("TextLabel"));

        labelCursor = new QLabel(item);
        labelCursor->setObjectName(QStringLiteral("labelCursor"));
        labelCursor->setGeometry(0, 3, 13, 13);
        labelCursor->setPixmap(QPixmap(QStringLiteral(":/images/Bullet.png")));
    }
};

KDNotificationItem::KDNotificationItem(QWidget *parent)
    : QWidget(parent), ui(new Ui_KDNotificationItem)
{
    ui->setupUi(this);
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

void KDNotificationItem::resizeTo(int w, int h)
{
    setGeometry(0, 0, w, h);
    ui->labelText->setGeometry(ui->labelText->x(), ui->labelText->y(), w - 30, h - 6);
}
