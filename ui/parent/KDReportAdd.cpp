#include "KDReportAdd.h"

#include "KDCodeTables.h"
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDTextConversion.h"
#include "KDWebServiceClient.h"
#include "KDWinRegistry.h"
#include "KdCodePage.h"
#include "ui_KDReportAdd.h"

#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStandardItemModel>

namespace {
// The ids offered: every category and group up to 113 that has a name.
constexpr int kFirstCategory = 1;
constexpr int kLastCategory = 113;

bool fitsCodePage(char16_t unit)
{
    char bytes[4] = {};
    kdwin::BOOL usedDefault = 0;
    const int written = kdwin::WideCharToMultiByte(kdwin::CP_ACP, 0, &unit, 1, bytes, sizeof bytes,
                                                   nullptr, &usedDefault);
    return written == 1 && !usedDefault;
}
} // namespace

KDReportAdd::KDReportAdd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , ui(new Ui::KDReportAdd)
    , today(&QDate::currentDate)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Tutelio"));
    setWindowIcon(QIcon(QStringLiteral(":/images/app.ico")));
    ui->frameTitle->attachTo(this);
    ui->frameTitle->setTitle(QStringLiteral("Tutelio"));
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDReportAdd::on_pushButtonClose_clicked);
    ui->pushButtonOK->setStyleSheet(
        QStringLiteral("KDPushButton#pushButtonOK{border:none; color: rgb(255, 255, 255);"
                       " background-image: url(:/images/Button_OK_Static.png);}"
                       "KDPushButton#pushButtonOK:pressed{background-image:"
                       " url(:/images/Button_OK_Click.png);}")
        + KDHelper::instance()->getToolTipStyleSheet());
    fillCategories();
}

KDReportAdd::~KDReportAdd()
{
    delete ui;
}

void KDReportAdd::setClock(std::function<QDate()> clock)
{
    today = std::move(clock);
}

void KDReportAdd::fillCategories()
{
    for (int id = kFirstCategory; id <= kLastCategory; ++id) {
        const std::string name = KD::categoryName(id);
        if (name == "UNDEFINED" || name == "UNKNOWN")
            continue;
        ui->comboBoxUser->addItem(QString::fromStdString(KD::categoryLabel(id)),
                                  QString::fromStdString(name));
    }
    ui->comboBoxUser->model()->sort(0);
    ui->comboBoxUser->insertItem(0, QStringLiteral("Choisissez une catégorie"),
                                 QStringLiteral("0"));
    ui->comboBoxUser->setCurrentIndex(0);
}

QString KDReportAdd::jsonStringContent(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (unit < 0x20 || (unit > 0x7E && !fitsCodePage(unit)))
                out += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString KDReportAdd::SendRequest()
{
    const QString date = today().toString(QStringLiteral("dd.MM.yyyy"));
    const QString address = ui->lineEditPassword->text();
    const QString category = ui->comboBoxUser->currentText();
    KDLogLine::info() << "url:" << address.toStdU16String()
                      << "; cate:" << ui->comboBoxUser->currentIndex();

    if (address.isEmpty()) {
        ui->lineEditPassword->setFocus();
        return QStringLiteral("Merci de entrer l'adresse un site !");
    }
    if (ui->comboBoxUser->currentIndex() == 0) {
        ui->comboBoxUser->setFocus();
        return QStringLiteral("Merci de choisir une catégorie !");
    }

    const QString machine
        = QString::fromStdU16String(KD::WinHelper::fromUtf8(KD::WinHelper::getMachineGuid()));
    const QString body
        = QStringLiteral(
              "{\"iduser\": \"%1\", \"date\": \"%2\", \"url\": \"%3\", \"category\": \"%4\"}")
              .arg(jsonStringContent(machine), jsonStringContent(date), jsonStringContent(address),
                   jsonStringContent(category));
    // A body cut to fit would no longer be JSON: an address that leaves no
    // room for the rest is refused instead.
    if (body.size() > MaxBodyLength) {
        ui->lineEditPassword->setFocus();
        return QStringLiteral("L'adresse du site est trop longue !");
    }
    KDLogLine::info() << "szQuery:" << body.toStdU16String();

    KDWebServiceClient().sendSiteReport(body);
    return QString();
}

void KDReportAdd::on_pushButtonOK_clicked()
{
    const QString refusal = SendRequest();
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    showMessage(QStringLiteral("Merci de signaler l'URL !"));
    hide();
    ui->lineEditPassword->clear();
}

void KDReportAdd::on_pushButtonClose_clicked()
{
    hide();
    ui->lineEditPassword->clear();
}

void KDReportAdd::showMessage(const QString &text)
{
    KDMessageBox box;
    box.setType(0, QString(), QString(), QString(), QString());
    box.setMessage(text);
    box.move(geometry().center() - box.rect().center());
    box.exec();
}

void KDReportAdd::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    ui->lineEditPassword->setFocus();
    QDialog::showEvent(event);
}

void KDReportAdd::keyPressEvent(QKeyEvent *event)
{
    // Return must not press OK: a report goes only by a click.
    if (event->key() == Qt::Key_Escape)
        ui->lineEditPassword->clear();
}

void KDReportAdd::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
