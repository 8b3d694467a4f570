#include "KDLoginForm.h"

#include "KDColor.h"
#include "KDHelper.h"
#include "KDLineEdit.h"
#include "KDPushButton.h"
#include "KDTitleBar.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

namespace {

QFont arial(int points, bool bold = false)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    return font;
}

} // namespace

void Ui_KDLoginForm::setupUi(QDialog *dialog, const QString &objectName)
{
    dialog->setObjectName(objectName);
    dialog->resize(400, 265);
    dialog->setFixedSize(400, 265);
    QFont dialogFont(QStringLiteral("HelveticaNeue"));
    dialog->setFont(dialogFont);
    dialog->setStyleSheet(
        QStringLiteral("background-color: rgb(0, 0, 0);\ncolor: rgb(255, 255, 255);"));

    frameBorderOutside = new QFrame(dialog);
    frameBorderOutside->setObjectName(QStringLiteral("frameBorderOutside"));
    frameBorderOutside->setGeometry(0, 0, 400, 265);
    frameBorderOutside->setStyleSheet(
        QStringLiteral("QFrame#frameBorderOutside{border: 1px solid rgb(206, 206, 206);\n"
                       "background-color: transparent;}"));
    frameBorderOutside->setFrameShape(QFrame::StyledPanel);

    frameTitle = new KDTitleBar(dialog);
    frameTitle->setObjectName(QStringLiteral("frameTitle"));
    frameTitle->setGeometry(1, 1, 398, 35);
    frameTitle->setStyleSheet(
        QStringLiteral("background-color: rgb(245, 245, 245);\ncolor: rgb(0, 0, 0);"));

    labelWelcome = new QLabel(dialog);
    labelWelcome->setObjectName(QStringLiteral("labelWelcome"));
    labelWelcome->setGeometry(20, 50, 360, 24);
    labelWelcome->setFont(arial(13, true));

    labelInfo = new QLabel(dialog);
    labelInfo->setObjectName(QStringLiteral("labelInfo"));
    labelInfo->setGeometry(20, 78, 360, 44);
    labelInfo->setFont(arial(10));
    labelInfo->setWordWrap(true);
    labelInfo->setAlignment(Qt::AlignJustify | Qt::AlignTop);

    labelPassword = new QLabel(dialog);
    labelPassword->setObjectName(QStringLiteral("labelPassword"));
    labelPassword->setGeometry(20, 126, 360, 20);
    labelPassword->setFont(arial(11, true));

    // The coloured frame lies behind the field, 2 pixels larger on each side.
    labelBorderPassword = new QLabel(dialog);
    labelBorderPassword->setObjectName(QStringLiteral("labelBorderPassword"));
    labelBorderPassword->setGeometry(18, 148, 364, 34);

    lineEditPassword = new KDLineEdit(dialog);
    lineEditPassword->setObjectName(QStringLiteral("lineEditPassword"));
    lineEditPassword->setGeometry(20, 150, 360, 30);
    lineEditPassword->setFont(arial(11));
    lineEditPassword->setEchoMode(QLineEdit::Password);
    lineEditPassword->setContextMenuPolicy(Qt::NoContextMenu);
    lineEditPassword->setTextMargins(6, 0, 30, 0);

    pushButtonShowPassword = new QPushButton(dialog);
    pushButtonShowPassword->setObjectName(QStringLiteral("pushButtonShowPassword"));
    pushButtonShowPassword->setGeometry(352, 153, 24, 24);
    pushButtonShowPassword->setFlat(true);
    pushButtonShowPassword->setFocusPolicy(Qt::NoFocus);
    pushButtonShowPassword->setCursor(Qt::PointingHandCursor);

    labelError = new QLabel(dialog);
    labelError->setObjectName(QStringLiteral("labelError"));
    labelError->setGeometry(20, 183, 360, 18);
    labelError->setFont(arial(9));
    labelError->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    pushButtonForgotPassword = new QPushButton(dialog);
    pushButtonForgotPassword->setObjectName(QStringLiteral("pushButtonForgotPassword"));
    pushButtonForgotPassword->setGeometry(180, 201, 200, 18);
    pushButtonForgotPassword->setFont(arial(9));
    pushButtonForgotPassword->setFlat(true);
    pushButtonForgotPassword->setCursor(Qt::PointingHandCursor);

    pushButtonOK = new KDPushButton(dialog);
    pushButtonOK->setObjectName(QStringLiteral("pushButtonOK"));
    pushButtonOK->setGeometry(260, 225, 120, 30);
    pushButtonOK->setFont(arial(12));
    pushButtonOK->setAutoDefault(false);

    frameBorderOutside->lower();
    resetFieldStyle();
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_KDLoginForm::resetFieldStyle()
{
    lineEditPassword->setStyleSheet(
        QStringLiteral("QLineEdit#lineEditPassword{border: 1px solid rgb(180, 180, 180);"
                       " background-color: rgb(255, 255, 255); color: rgb(0, 0, 0);}"));
}

namespace KD {

void styleLoginForm(Ui_KDLoginForm *ui, QDialog *dialog)
{
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    ui->pushButtonForgotPassword->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonForgotPassword{background-color: transparent;"
                       " text-align: right; border: none; outline: none; color:")
        + KD::paletteText(14) + QStringLiteral(";}") + tips);
    ui->pushButtonShowPassword->setStyleSheet(
        QStringLiteral("QPushButton#pushButtonShowPassword{border: none; outline: none;"
                       " background-color: transparent;"
                       " image: url(:/images/Eye_Normal_Black.png);}"
                       "QPushButton#pushButtonShowPassword:hover{"
                       " image: url(:/images/Eye_Blue_Black.png);}"
                       "QPushButton#pushButtonShowPassword:pressed{"
                       " image: url(:/images/Eye_White.png);}"));
    ui->pushButtonShowPassword->hide();

    ui->frameTitle->setParentWindow(dialog);
    ui->frameTitle->setMovable(true);
    ui->frameTitle->setWidth(dialog->width() - 2);

    ui->labelError->clear();
    ui->labelError->setStyleSheet(
        QStringLiteral("QLabel#labelError{background-color:transparent; color:")
        + KD::paletteText(3) + QStringLiteral(";}"));
    ui->labelBorderPassword->setStyleSheet(
        QStringLiteral("QLabel#labelBorderPassword{background-color:") + KD::paletteText(3)
        + QStringLiteral(";}"));
    ui->labelBorderPassword->hide();

    dialog->setWindowTitle(QStringLiteral("Tutelio"));
    dialog->setWindowIcon(QIcon(QStringLiteral(":/images/app.ico")));
}

void setLoginOkEnabled(Ui_KDLoginForm *ui, bool enabled)
{
    ui->pushButtonOK->setEnabled(enabled);
    const QString tips = KDHelper::instance()->getToolTipStyleSheet();
    if (enabled) {
        ui->pushButtonOK->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color: "
                           "rgb(255, 255, 255);"
                           " background-image: url(:/images/Button_OK_Static.png);}"
                           "QPushButton#pushButtonOK:pressed{"
                           " background-image: url(:/images/Button_OK_Click.png);}")
            + tips);
    } else {
        ui->pushButtonOK->setStyleSheet(
            QStringLiteral("QPushButton#pushButtonOK{border: none; outline: none; color:")
            + KD::paletteText(11)
            + QStringLiteral(";"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}"
                             "QPushButton#pushButtonOK:pressed{"
                             " background-image: url(:/ZODiruzavade7/images/Cancel_Disable.png);}")
            + tips);
    }
}

} // namespace KD
