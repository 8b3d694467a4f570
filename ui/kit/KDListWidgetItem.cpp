#include "KDListWidgetItem.h"

#include "KDCursor.h"
#include "KDHelper.h"
#include "KDLooks.h"
#include "KDMessageBox.h"
#include "KDStyle.h"
#include "ui_KDListWidgetItem.h"

#include <QGraphicsOpacityEffect>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

KDListWidgetItem::KDListWidgetItem(QWidget *parent)
    : QWidget(parent), ui(new Ui::KDListWidgetItem), profileId(-1)
{
    ui->setupUi(this);
    // The form leaves the row see-through, so that the list's hover and
    // selection colours, painted beneath it, show. A click on the row opens
    // its profile: the hand says so.
    KD::setHoverCursor(this, Qt::PointingHandCursor);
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
    // Transparent around the round picture, or the screen's black would
    // square it off over a highlighted row.
    ui->labelAvatar->setStyleSheet(QStringLiteral("QLabel#labelAvatar{background-image:url(") + path
                                   + QStringLiteral("); background-color:transparent;}"));
}

void KDListWidgetItem::setUserName(const QString &name)
{
    userName = name;
    ui->labelUserName->setText(KDHelper::instance()->elideText(name, ui->labelUserName));
    ui->labelUserName->setToolTip(KD::plainToolTip(name));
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
    ui->frameBackground->setStyleSheet(
        KD::backgroundColour(QStringLiteral("QFrame#frameBackground"), color));
    const QString dimmed = KD::paletteText(12);
    for (QLabel *label : {ui->labelProfileName, ui->labelProfileStatus, ui->labelUserName}) {
        label->setStyleSheet(
            KD::transparentText(QStringLiteral("QLabel#") + label->objectName(), dimmed));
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
