#include "KDListWidgetItem.h"

#include "KDColor.h"
#include "KDCursor.h"
#include "KDHelper.h"
#include "KDMessageBox.h"

#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

struct Ui_KDListWidgetItem
{
    QLabel *labelAvatar;
    QLabel *labelProfileStatus;
    QLabel *labelUserName;
    QLabel *labelProfileName;
    QPushButton *pushButtonDelete;
    QFrame *frameBackground;

    void setupUi(QWidget *row)
    {
        if (row->objectName().isEmpty())
            row->setObjectName(QStringLiteral("KDListWidgetItem"));
        row->resize(320, 80);
        row->setStyleSheet(QStringLiteral("QWidget#KDListWidgetItem{\ncolor: rgb(255, 255, 255);\n"
                                          "background-color: rgb(0, 0, 0);\n}"));
        const QString transparent = QStringLiteral("background-color: transparent;");

        labelAvatar = new QLabel(row);
        labelAvatar->setObjectName(QStringLiteral("labelAvatar"));
        labelAvatar->setGeometry(15, 4, 70, 70);
        labelAvatar->setStyleSheet(QStringLiteral("background-color:transparent;"));
        labelAvatar->setScaledContents(true);

        labelProfileStatus = new QLabel(row);
        labelProfileStatus->setObjectName(QStringLiteral("labelProfileStatus"));
        labelProfileStatus->setGeometry(105, 57, 190, 20);
        QFont statusFont(QStringLiteral("Arial"), 10);
        statusFont.setBold(true);
        labelProfileStatus->setFont(statusFont);
        labelProfileStatus->setStyleSheet(transparent);

        labelUserName = new QLabel(row);
        labelUserName->setObjectName(QStringLiteral("labelUserName"));
        labelUserName->setGeometry(105, 4, 200, 25);
        labelUserName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        QFont nameFont(QStringLiteral("Arial"), 14);
        nameFont.setBold(true);
        labelUserName->setFont(nameFont);
        labelUserName->setStyleSheet(transparent);

        labelProfileName = new QLabel(row);
        labelProfileName->setObjectName(QStringLiteral("labelProfileName"));
        labelProfileName->setGeometry(105, 30, 200, 20);
        labelProfileName->setFont(QFont(QStringLiteral("Arial"), 10));
        labelProfileName->setStyleSheet(transparent);

        pushButtonDelete = new QPushButton(row);
        pushButtonDelete->setObjectName(QStringLiteral("pushButtonDelete"));
        pushButtonDelete->setGeometry(300, 0, 20, 20);
        pushButtonDelete->setStyleSheet(transparent);
        pushButtonDelete->setIcon(QIcon(QStringLiteral(":/images/Icon_Error.png")));
        pushButtonDelete->setIconSize(QSize(20, 20));
        pushButtonDelete->setFlat(true);

        frameBackground = new QFrame(row);
        frameBackground->setObjectName(QStringLiteral("frameBackground"));
        frameBackground->setGeometry(0, 0, 320, 80);
        frameBackground->setStyleSheet(QStringLiteral("background-color:transparent;"));
        frameBackground->setFrameShape(QFrame::StyledPanel);
        frameBackground->setFrameShadow(QFrame::Raised);

        QMetaObject::connectSlotsByName(row);
    }
};

KDListWidgetItem::KDListWidgetItem(QWidget *parent)
    : QWidget(parent), ui(new Ui_KDListWidgetItem), profileId(-1)
{
    ui->setupUi(this);
    // A QWidget subclass paints no style-sheet background of its own; the
    // row's black must show.
    setAttribute(Qt::WA_StyledBackground, true);
    // The veil frame lies above the row's texts and button; it only shows.
    ui->frameBackground->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    ui->pushButtonDelete->hide();
}

KDListWidgetItem::~KDListWidgetItem()
{
    delete ui;
}

void KDListWidgetItem::setProfileID(int id)
{
    profileId = id;
}

int KDListWidgetItem::getProfileID() const
{
    return profileId;
}

void KDListWidgetItem::setAvatar(const QString &path)
{
    ui->labelAvatar->clear();
    ui->labelAvatar->setStyleSheet(QStringLiteral("QLabel#labelAvatar{background-image:url(") + path
                                   + QStringLiteral(");}"));
}

void KDListWidgetItem::setUserName(const QString &name)
{
    userName = name;
    ui->labelUserName->setText(KDHelper::instance()->elideText(name, ui->labelUserName));
    ui->labelUserName->setToolTip(name);
}

QString KDListWidgetItem::getUserName() const
{
    return userName;
}

void KDListWidgetItem::setProfileName(const QString &text)
{
    ui->labelProfileName->setText(text);
}

void KDListWidgetItem::setProfileStatus(const QString &text)
{
    ui->labelProfileStatus->setText(text);
}

void KDListWidgetItem::setBackgroundColor(const QString &color)
{
    ui->frameBackground->setStyleSheet(QStringLiteral("QFrame#frameBackground{background-color:")
                                       + color + QStringLiteral(";}"));
    const QString dimmed = QString::fromStdString(KDColor::instance().color(12));
    for (QLabel *label : {ui->labelProfileName, ui->labelProfileStatus, ui->labelUserName}) {
        label->setStyleSheet(QStringLiteral("QLabel#") + label->objectName()
                             + QStringLiteral("{background-color:transparent; color:") + dimmed
                             + QStringLiteral(";}"));
    }
    // The frame lies above the texts: drawn see-through, it leaves the row's
    // own background as it was.
    auto *effect = new QGraphicsOpacityEffect(ui->frameBackground);
    effect->setOpacity(0.0);
    ui->frameBackground->setGraphicsEffect(effect);
}

void KDListWidgetItem::setDeleteButtonVisible(bool visible)
{
    ui->pushButtonDelete->setVisible(visible);
}

void KDListWidgetItem::on_pushButtonDelete_clicked()
{
    KDMessageBox box;
    box.setMessage(QStringLiteral("Êtes-vous sûr de vouloir supprimer ce profil?"));
    box.setType(2, QString(), QString(), QString(), QString());
    box.exec();
    if (box.result == KDMessageBox::Yes)
        emit deleteItem();
}

void KDListWidgetItem::enterEvent(QEvent *)
{
    KD::setOverrideCursorShape(Qt::PointingHandCursor);
}

void KDListWidgetItem::leaveEvent(QEvent *)
{
    KD::setOverrideCursorShape(Qt::ArrowCursor);
}
