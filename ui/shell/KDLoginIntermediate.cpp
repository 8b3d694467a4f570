#include "KDLoginIntermediate.h"

#include "KDFramelessWindow.h"
#include "KDLogLine.h"
#include "KDStyle.h"
#include "ui_KDLoginIntermediate.h"

KDLoginIntermediate::KDLoginIntermediate(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog), ui(new Ui::KDLoginIntermediate)
{
    ui->setupUi(this);
    activateWindow();
    raise();
    setupLanguage(this, children());
    KD::setUpFramelessWindow(this, ui->frameTitle);
    // Closing by the title bar only hides: nothing is asked for.
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QWidget::hide);

    connect(ui->labelProtectUser, &KDLabel::clicked, this,
            &KDLoginIntermediate::on_pushButtonProtectUser_clicked);
    connect(ui->labelSettings, &KDLabel::clicked, this,
            &KDLoginIntermediate::on_pushButtonSettings_clicked);
    ui->labelProtectUser->setStyleSheet(
        QStringLiteral("KDLabel#labelProtectUser{border:none; color:") + KD::paletteText(14)
        + QStringLiteral(";}"));
    ui->labelSettings->setStyleSheet(QStringLiteral("KDLabel#labelSettings{border:none; color:")
                                     + KD::paletteText(14) + QStringLiteral(";}"));
}

KDLoginIntermediate::~KDLoginIntermediate()
{
    delete ui;
}

void KDLoginIntermediate::on_pushButtonProtectUser_clicked()
{
    KDLogLine::info() << "KDLoginIntermediate: choose a user";
    hide();
    emit requestToShowLoginUser();
}

void KDLoginIntermediate::on_pushButtonSettings_clicked()
{
    KDLogLine::info() << "KDLoginIntermediate: settings";
    hide();
    emit requestToShowLoginAdmin();
}
