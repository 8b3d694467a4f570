#include "KDNotificationPopUp.h"
#include "ui_KDNotificationPopUp.h"

#include "KDFramelessWindow.h"
#include "KDLanguage.h"
#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDNotificationItem.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDTitleBar.h"
#include "KDWindowStates.h"

#include <QDebug>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kMessageTicks = 10;
constexpr int kRowHeight = 20;
// How long a show waits, at most, for the window manager to let the window's
// last mapping go: 50 looks 10 ms apart.
constexpr int kPresentStepMs = 10;
constexpr int kPresentTries = 50;

const QString &windowStyleTemplate()
{
    static const QString text = QStringLiteral(
        " QWidget { \tbackground-color:black; \tcolor:white; \tborder: 2px solid gray; } QLabel { "
        "\tborder: 1px solid black; \tfont : bold 12pt Arial; } QTextEdit { \tborder: none; "
        "\tfont-family: Arial; \tfont-size: 10pt; } ");
    return text;
}

} // namespace

KDNotificationPopUp::KDNotificationPopUp(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::KDNotificationPopUp)
    , timer(new QTimer(this))
    , presentTimer(new QTimer(this))
    , presentTries(0)
    , ticksLeft(kMessageTicks)
    , extraHeight(0)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                   | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    KD::setUpFramelessWindow(this, nullptr);
    // Without this a QWidget subclass does not paint its style sheet's
    // background, and the black body would show the desktop grey.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(windowStyleTemplate());
    placeAtCorner();
    setupLanguage(this, children());

    const QString hover = KD::paletteText(11);
    ui->listWidgetText->setStyleSheet(
        KD::hoverRowsStyle(QStringLiteral("QListWidget#listWidgetText"), hover));
    ui->listWidgetText->setContextMenuPolicy(Qt::NoContextMenu);
    ui->listWidgetText->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->listWidgetText->verticalScrollBar()->setStyleSheet(KD::thinScrollBarStyle());

    ui->frameTitle->setMovable(false);
    ui->frameTitle->setWidth(width() - 2);
    ui->frameTitle->setSmallLayout();
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDNotificationPopUp::hidePopUp);

    ui->pushButtonLink->setStyleSheet(
        KD::plainLinkStyle(QStringLiteral("QPushButton#pushButtonLink"), KD::paletteText(14)));
    ui->pushButtonLink->hide();
    ui->labelWelcome->hide();
    ui->labelLink->hide();
    ui->labelWelcome->setText(
        KDLanguage::getInstance()->getCommonText(QStringLiteral("ids_welcome"))
        + QStringLiteral(" Sarvolt"));

    connect(timer, &QTimer::timeout, this, &KDNotificationPopUp::countDown);
    timer->start(1000);
    presentTimer->setSingleShot(true);
    presentTimer->setInterval(kPresentStepMs);
    connect(presentTimer, &QTimer::timeout, this, &KDNotificationPopUp::present);
}

KDNotificationPopUp::~KDNotificationPopUp()
{
    qDebug() << "Destruct";
    messages.clear();
    hide();
    delete ui;
}

void KDNotificationPopUp::placeAtCorner()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.right() - width() + 1, area.bottom() - height() + 1);
}

void KDNotificationPopUp::fitListTo(int rowsHeight)
{
    // The window grows downwards from its form's height so that every row
    // shows whole, never beyond the desktop's height; the corner placement
    // then lifts it. The links keep their place above the bottom edge.
    QListWidget *list = ui->listWidgetText;
    const int formListHeight = list->height() - extraHeight;
    int extra = qMax(0, rowsHeight + 2 * list->frameWidth() - formListHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        extra
            = qMin(extra, qMax(0, screen->availableGeometry().height() - (height() - extraHeight)));
    const int delta = extra - extraHeight;
    if (delta == 0)
        return;
    extraHeight = extra;
    resize(width(), height() + delta);
    for (QWidget *grown : std::initializer_list<QWidget *>{ui->frameBorderOutside, list})
        grown->resize(grown->width(), grown->height() + delta);
    for (QWidget *moved : std::initializer_list<QWidget *>{ui->pushButtonLink, ui->labelLink})
        moved->move(moved->x(), moved->y() + delta);
}

void KDNotificationPopUp::showPopUp(const std::u16string &notificationText, bool showWelcome,
                                    const std::u16string &notificationText2)
{
    messages.push_back({notificationText, kMessageTicks});
    if (!notificationText2.empty())
        messages.push_back({notificationText2, kMessageTicks});
    ticksLeft = kMessageTicks;

    QListWidget *list = ui->listWidgetText;
    list->clear();
    const int rowWidth = list->width() - 5;
    int rowsHeight = 0;
    for (const KDNotificationMessage &message : messages) {
        auto *row = new KDNotificationItem();
        const QString text = QString::fromStdU16String(message.text) + QStringLiteral("\n");
        row->setText(text);
        // A rough count of the lines the text wraps to, by its length against
        // the label's width; a message with text always keeps one full line.
        const float ratio = static_cast<float>(text.size())
                            * static_cast<float>(row->textFont().pointSize())
                            / static_cast<float>(row->textWidth());
        int rowHeight = 0;
        if (ratio > 0) {
            rowHeight = static_cast<int>(ratio * static_cast<float>(row->height()));
            if (!message.text.empty())
                rowHeight = qMax(rowHeight, kRowHeight);
        }
        // In the list the row takes the pop-up's style, whose label font is
        // larger than the row's own: the rough count gives way to the lines
        // the text is drawn on there.
        auto *item = new QListWidgetItem(list);
        list->setItemWidget(item, row);
        if (ratio > 0)
            row->resizeTo(rowWidth, qMax(rowHeight, row->heightForText(rowWidth)));
        item->setSizeHint(QSize(rowWidth, row->height()));
        rowsHeight += row->height();
    }
    fitListTo(rowsHeight);

    ui->pushButtonLink->setVisible(showWelcome);
    ui->labelWelcome->setVisible(showWelcome);

    present();
}

void KDNotificationPopUp::showPopUpNewVersion(bool showLink, const std::u16string &wsLink)
{
    KDLogLine::info() << "KDNotificationPopUp::showPopUpNewVersion"
                      << " - showLink: " << showLink << " - wsLink: " << wsLink;
    ticksLeft = kMessageTicks;
    ui->pushButtonLink->hide();
    ui->listWidgetText->clear();
    fitListTo(0);
    url = QUrl(QString::fromStdU16String(wsLink));

    ui->labelWelcome->setText(
        QStringLiteral("<div style=\"font-weight:bold;text-align:center;font-size:14px\">")
        + QStringLiteral("Une mise à jour est disponible") + QStringLiteral("</div>"));
    ui->labelLink->setStyleSheet(
        KD::plainLinkStyle(QStringLiteral("QPushButton#labelLink"), KD::paletteText(14)));
    ui->labelLink->setText(QStringLiteral("en savoir plus"));
    ui->labelLink->setVisible(showLink);
    ui->labelWelcome->show();

    present();
}

void KDNotificationPopUp::present()
{
    placeAtCorner();
    if (!isVisible()) {
        create();
        if (!KD::isWithdrawn(winId()) && presentTries++ < kPresentTries) {
            presentTimer->start();
            return;
        }
        KD::askNoticeStates(winId());
    }
    presentTries = 0;
    show();
    // After the show: raising a window that is not shown does nothing.
    raise();
}

void KDNotificationPopUp::hideWindow()
{
    presentTimer->stop();
    presentTries = 0;
    hide();
}

void KDNotificationPopUp::hidePopUp()
{
    ui->labelLink->hide();
    messages.clear();
    hideWindow();
}

void KDNotificationPopUp::countDown()
{
    if (--ticksLeft <= 0) {
        ui->labelLink->hide();
        messages.clear();
        hideWindow();
    }
    for (auto it = messages.begin(); it != messages.end();) {
        if (--it->ticks <= 0)
            it = messages.erase(it);
        else
            ++it;
    }
}

void KDNotificationPopUp::on_pushButtonLink_clicked()
{
    emit showWelcomeScreen();
    hideWindow();
}

void KDNotificationPopUp::on_labelLink_clicked()
{
    // The address comes from the web service's reply: only a web page may be
    // opened from it, never a local file or another program's scheme.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        KDLogLine::warn() << "KDNotificationPopUp::on_labelLink_clicked - not a web address: "
                          << url.toString().toStdU16String();
        return;
    }
    QDesktopServices::openUrl(url);
}
