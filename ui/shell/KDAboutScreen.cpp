/*
 * Fills a frameless box that stays on top with the title and a shortened version, and opens the
 * terms of use through the desktop's handler for web addresses. The exit button and the title bar
 * go through close and closeEvent, whereas Escape hides the dialog directly. The version and the
 * path of the terms are constants here; KD::webServiceUrl turns the path into the full address.
 */
#include "KDAboutScreen.h"

#include "KDFramelessWindow.h"
#include "KDLogLine.h"
#include "KDWebService.h"
#include "ui_KDAboutScreen.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QUrl>

namespace {
const char kProgramVersion[] = "8.0.0.8";
const char kTermsOfUsePath[] = "/target/SARVOLT-FRA/eula.html";
} // namespace

KDAboutScreen::KDAboutScreen(QWidget *parent)
    : QDialog(parent, KD::FramelessDialog | Qt::WindowStaysOnTopHint), ui(new Ui::KDAboutScreen)
{
    ui->setupUi(this);
    ui->btExit->setStyleSheet(QStringLiteral(
        "QPushButton#btExit{background-color: rgb(0, 0, 0); color: rgb(255, 255, 255);"
        " border: 1px solid rgb(255, 255, 255);}"
        "QPushButton#btExit:pressed{background-color: rgb(70, 70, 70);}"));
    ui->lbURL->setStyleSheet(
        QStringLiteral("QLabel#lbURL{background-color: rgb(0, 0, 0); color: rgb(255, 255, 255);}"));

    const QString title = QStringLiteral("À propos du Tutelio");
    KD::setUpFramelessWindow(this, ui->frameTitle, title);
    ui->frameTitle->setTitle(title);
    connect(ui->frameTitle, &KDTitleBar::closed, this, &QWidget::close);

    const QString version = programVersion();
    ui->labelApplicationVersion->setText(version.left(version.lastIndexOf(QLatin1Char('.'))));
}

KDAboutScreen::~KDAboutScreen()
{
    delete ui;
}

QString KDAboutScreen::programVersion()
{
    return QString::fromLatin1(kProgramVersion);
}

QString KDAboutScreen::termsOfUseUrl()
{
    return KD::webServiceUrl(QString::fromLatin1(kTermsOfUsePath));
}

void KDAboutScreen::on_btExit_clicked()
{
    close();
}

void KDAboutScreen::on_lbURL_linkActivated(const QString & /*link*/)
{
    const QString url = termsOfUseUrl();
    KDLogLine::info() << "KDAboutScreen: terms of use " << url.toStdU16String();
    QDesktopServices::openUrl(QUrl(url));
    ui->lbURL->clearFocus();
}

void KDAboutScreen::closeEvent(QCloseEvent *event)
{
    event->accept();
    QDialog::closeEvent(event);
}

void KDAboutScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Hiding ends the modal run, like the close button.
        hide();
        return;
    }
    // Other keys keep QDialog's handling, so Return can still press a default button.
    QDialog::keyPressEvent(event);
}

void KDAboutScreen::showEvent(QShowEvent *event)
{
    KDLogLine::debug() << "KDAboutScreen::showEvent";
    ui->frameTitle->clearCloseButtonFocus();
    QDialog::showEvent(event);
}
