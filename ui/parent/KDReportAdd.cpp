/*
 * Gathers a site address and a category, refuses incomplete or overlong input, and hands accepted
 * input to KD::SiteReport as one body. A click on OK runs SendRequest, and the text it returns
 * decides the rest: a refusal is shown and the dialog keeps its input, while an empty text brings
 * the thanks, then hides the dialog and clears the address. The chosen category is not reset, so
 * it is still selected at the next showing.
 */
#include "KDReportAdd.h"

#include "KDCodeTables.h"
#include "KDFramelessWindow.h"
#include "KDHelper.h"
#include "KDLogLine.h"
#include "KDMessageBox.h"
#include "KDSiteReport.h"
#include "ui_KDReportAdd.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStandardItemModel>

namespace {
// The ids offered: every category and group up to 113 that has a name.
constexpr int kFirstCategory = 1;
constexpr int kLastCategory = 113;
} // namespace

KDReportAdd::KDReportAdd(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog), ui(new Ui::KDReportAdd), today(&QDate::currentDate)
{
    // There is no connect call for the OK button: setupUi links on_pushButtonOK_clicked by its
    // name, so the slot and the widget must be renamed together.
    ui->setupUi(this);
    KD::setUpFramelessWindow(this, ui->frameTitle);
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
    // Must not be given an empty function: SendRequest calls it unchecked, and std::function would
    // throw std::bad_function_call.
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
    // Sorted before the prompt goes in, so that the prompt keeps index 0, which SendRequest takes
    // as "nothing chosen".
    ui->comboBoxUser->model()->sort(0);
    ui->comboBoxUser->insertItem(0, QStringLiteral("Choisissez une catégorie"),
                                 QStringLiteral("0"));
    // The first category added to the empty box became current, and inserting above it does not
    // change that, so the prompt must be selected explicitly.
    ui->comboBoxUser->setCurrentIndex(0);
}

QString KDReportAdd::jsonStringContent(const QString &value)
{
    return KD::SiteReport::jsonStringContent(value);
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

    const QString body = KD::SiteReport::body(date, address, category);
    // An address that leaves no room for the rest is refused.
    if (body.isEmpty()) {
        ui->lineEditPassword->setFocus();
        return QStringLiteral("L'adresse du site est trop longue !");
    }
    KDLogLine::info() << "szQuery:" << body.toStdU16String();

    // No result of send is looked at: the empty text returned means that the input was accepted
    // and handed over.
    KD::SiteReport::send(body);
    return QString();
}

void KDReportAdd::on_pushButtonOK_clicked()
{
    const QString refusal = SendRequest();
    if (!refusal.isEmpty()) {
        showMessage(refusal);
        return;
    }
    // The message box blocks until it is dismissed, so the dialog stays visible behind the thanks.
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
    // Puts the box's centre on the dialog's: with the dialog centred at (500, 400) and a box of
    // 300 by 200, whose own centre is (149, 99), the top left corner goes to (351, 301).
    box.move(geometry().center() - box.rect().center());
    box.exec();
}

void KDReportAdd::showEvent(QShowEvent *event)
{
    emit otherDialogShown(false);
    ui->lineEditPassword->setFocus();
    QDialog::showEvent(event);
}

// The base class is not called, because QDialog would reject the dialog on Escape; here Escape
// empties the address and leaves the dialog open.
void KDReportAdd::keyPressEvent(QKeyEvent *event)
{
    // Return must not press OK: a report goes only by a click.
    if (event->key() == Qt::Key_Escape)
        ui->lineEditPassword->clear();
}

// Refuses close requests from the window system, such as Alt+F4. The dialog's own buttons call
// hide, which does not pass through here.
void KDReportAdd::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
