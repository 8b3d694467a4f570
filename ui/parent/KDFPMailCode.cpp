#include "KDFPMailCode.h"

#include "KDColor.h"
#include "KDDataManager.h"
#include "KDFPRunningFlag.h"
#include "KDHelper.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDMailedCodeCheck.h"
#include "KDTraceScope.h"
#include "KDWebService.h"
#include "ui_KDFPMailCode.h"

#include <QKeyEvent>
#include <QShowEvent>

namespace KD {
namespace FP {

namespace {
const char kGroup[] = "KDFPMailCode";
const char kAddressMark[] = "__MAIL_ADDRESS__";
const char kRequestPath[] = "/target/SARVOLT-FRA/send_unlocking_code";
constexpr int kErrorColor = 3;

} // namespace

MailCode::MailCode(QWidget *parent) : QWidget(parent), ui(new Ui::KDFPMailCode)
{
    KDTraceScope trace("MailCode::MailCode");
    ui->setupUi(this);
    ui->imgMail->setImage(QStringLiteral(":/images/Envelop_Set.png"));
    KDLanguage *language = KDLanguage::getInstance();
    const QString group = QLatin1String(kGroup);
    ui->labelSubtitle->setText(language->getText(group, QStringLiteral("labelSubtitle")));
    descriptionTemplate = language->getText(group, QStringLiteral("labelDescription"));
    ui->labelDescription->setText(descriptionTemplate.toHtmlEscaped());
    ui->lineEditCode->setPlaceholderText(language->getText(group, QStringLiteral("lineEditCode")));

    const QString color = QString::fromStdString(KDColor::instance().color(kErrorColor));
    ui->labelCodeBorder->setStyleSheet(
        QStringLiteral("QLabel#labelCodeBorder{background-color:%1;}").arg(color));
    ui->labelValidationCode->setStyleSheet(
        QStringLiteral("QLabel#labelValidationCode{color:%1;}").arg(color));
    ui->labelCodeBorder->hide();
    ui->labelValidationCode->clear();
    connect(ui->lineEditCode, &QLineEdit::textChanged, this, &MailCode::userInputText);
}

MailCode::~MailCode()
{
    // The code was mailed for this dialog: a later one asks for its own.
    MailedCodeCheck::recovery().forget();
    delete ui;
}

bool MailCode::isValidCode()
{
    KDTraceScope trace("MailCode::isValidCode");
    const MailedCodeCheck::Verdict verdict
        = MailedCodeCheck::recovery().check(ui->lineEditCode->text());
    if (verdict == MailedCodeCheck::Verdict::Spent)
        ui->lineEditCode->setEnabled(false);
    return verdict == MailedCodeCheck::Verdict::Accepted;
}

void MailCode::showCodeError(bool shown)
{
    KDTraceScope trace("MailCode::showCodeError");
    if (shown) {
        ui->labelCodeBorder->show();
        ui->labelValidationCode->setText(
            KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_codeBlockIncorrect")));
    } else {
        clearError();
    }
}

void MailCode::clearCode()
{
    KDTraceScope trace("MailCode::clearCode");
    ui->lineEditCode->clear();
}

bool MailCode::isRequesting() const
{
    return requesting;
}

void MailCode::userInputText(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        clearError();
        emit characterInput(false);
    } else {
        emit characterInput(true);
    }
}

void MailCode::showEvent(QShowEvent *event)
{
    requestCode();
    emit characterInput(!ui->lineEditCode->text().trimmed().isEmpty());
    QWidget::showEvent(event);
}

void MailCode::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        ui->lineEditCode->clear();
        clearError();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MailCode::requestCode()
{
    // The page shows again while a request waits (its wait processes
    // events): that request's code is the one to type, so nothing more is
    // sent.
    if (requesting)
        return;
    RunningFlag running(requesting);

    // The same address the recovery was offered on: the service's, else the
    // one given at installation.
    email = QString::fromStdU16String(KDDataManager::instance()->getEmail());
    if (email.isEmpty())
        email = KDHelper::instance()->getStoredEmail();

    // The address is the parent's text inside rich text: it is shown, never
    // read as markup.
    const QString mark = QLatin1String(kAddressMark);
    const int at = descriptionTemplate.indexOf(mark);
    QString description = descriptionTemplate.toHtmlEscaped();
    if (at >= 0)
        description = descriptionTemplate.left(at).toHtmlEscaped()
                      + QStringLiteral("<span style=\" color:#ff5500;\">") + email.toHtmlEscaped()
                      + QStringLiteral("</span>")
                      + descriptionTemplate.mid(at + mark.size()).toHtmlEscaped();
    ui->labelDescription->setText(description);

    // The code of an earlier showing is forgotten before a new one is asked
    // for, so that it can never be accepted again.
    MailedCodeCheck::recovery().forget();
    ui->lineEditCode->setEnabled(false);

    QString code;
    QString checkCode;
    const bool sent = !email.isEmpty()
                      && KDHelper::instance()->sendValidationCode(
                          email, KD::webServiceUrl(QLatin1String(kRequestPath)), code, checkCode);
    checkCode.fill(QLatin1Char('0'));
    if (sent) {
        ui->lineEditCode->setEnabled(true);
        MailedCodeCheck::recovery().issue(code);
        // A new code: an error about an earlier one no longer applies.
        clearError();
    } else {
        KDLogLine::fatal() << "Can not get validation code";
        ui->labelValidationCode->setText(
            KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_connectServerProblem")));
    }
    code.fill(QLatin1Char('0'));
}

void MailCode::clearError()
{
    ui->labelCodeBorder->hide();
    ui->labelValidationCode->clear();
}

} // namespace FP
} // namespace KD
