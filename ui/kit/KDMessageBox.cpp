/*
 * Shows a modal message with one button or a yes/no pair and leaves the answer in result. A caller
 * builds the box, sets message and type, runs exec and then reads result; the slots end with
 * close() and not accept(), so exec's own return value does not tell the answers apart. result
 * starts as Cancel and only the slots here change it, so leaving a new box with Escape counts as
 * Cancel. updateLayout arranges the buttons from the type and the captions, and tieToOwner
 * attaches the box to its owner window just before it is shown.
 */
#include "KDMessageBox.h"
#include "ui_KDMessageBox.h"

#include "KDFramelessWindow.h"
#include "KDLanguage.h"
#include "KDPushButton.h"
#include "KDStyle.h"
#include "KDTitleBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWindow>

namespace {

// For "pushButtonYes" and "Button_OK" the sheet gives QPushButton#pushButtonYes a white caption,
// the picture :/images/Button_OK_Static.png and, while pressed, :/images/Button_OK_Click.png.
QString buttonStyle(const char *name, const char *image)
{
    const QString button = QStringLiteral("QPushButton#") + QLatin1String(name);
    const QString url = QStringLiteral(":/images/") + QLatin1String(image);
    return button + QStringLiteral("{color:rgb(255,255,255)}") + button
           + QStringLiteral("{background-image:url(") + url + QStringLiteral("_Static.png)}")
           + button + QStringLiteral(":pressed{background-image:url(") + url
           + QStringLiteral("_Click.png)}");
}

// Replaces the first occurrence only: a message may show a second "[p]" as
// it stands.
void replaceFirst(QString &text, const QString &from, const QString &to)
{
    const int at = text.indexOf(from);
    if (at >= 0)
        text.replace(at, from.size(), to);
}

} // namespace

KDMessageBox::KDMessageBox(QWidget *parent)
    : QDialog(parent), result(Cancel), ui(new Ui::KDMessageBox), type(0)
{
    // The captions are read once, here, so a text store loaded later does not reach a box already
    // built. A caption the store lacks is empty.
    const KDLanguage *store = KDLanguage::getInstance();
    yesText = store->getCommonText(QStringLiteral("ids_YES"));
    noText = store->getCommonText(QStringLiteral("ids_NO"));
    cancelText = store->getCommonText(QStringLiteral("ids_CANCEL"));
    okText = store->getCommonText(QStringLiteral("ids_OK"));

    ui->setupUi(this);
    setWindowFlags(KD::FramelessDialog);
    KD::setUpFramelessWindow(this, ui->frameTitle);
    connect(ui->frameTitle, &KDTitleBar::closed, this, &KDMessageBox::titleBarClosed);
    // Leaves 10 pixels free on either side and ends at 130, above the button row that updateLayout
    // puts at 160.
    ui->labelMain->setGeometry(10, 50, width() - 20, 80);
    // Needs both the form and the captions from above. With type still 0 it gives the one-button
    // layout, so a box works without setType.
    updateLayout();
}

KDMessageBox::~KDMessageBox()
{
    delete ui;
}

void KDMessageBox::setMessage(const QString &text)
{
    QString shown = text;
    // The closing marks are "[bb]" for bold, so "[b]Stop[bb]" becomes "<b>Stop</b>". "[b]" cannot
    // match inside "[bb]", which leaves the order of these two free.
    replaceFirst(shown, QStringLiteral("[b]"), QStringLiteral("<b>"));
    replaceFirst(shown, QStringLiteral("[bb]"), QStringLiteral("</b>"));
    replaceFirst(shown, QStringLiteral("[p]"), QStringLiteral("<p>"));
    replaceFirst(shown, QStringLiteral("[sp]"), QStringLiteral("&nbsp;&nbsp;"));
    ui->labelMain->setText(shown);
}

void KDMessageBox::setType(int newType, const QString &newOkText, const QString &newCancelText,
                           const QString &newNoText, const QString &newYesText)
{
    type = newType;
    // An empty caption keeps the present one, be it from the store or from an earlier call.
    if (!newOkText.isEmpty())
        okText = newOkText;
    if (!newCancelText.isEmpty())
        cancelText = newCancelText;
    if (!newNoText.isEmpty())
        noText = newNoText;
    if (!newYesText.isEmpty())
        yesText = newYesText;
    updateLayout();
}

void KDMessageBox::placeOver(QWidget *area)
{
    over = area;
}

int KDMessageBox::exec()
{
    // Must come first, because QDialog::exec shows the window.
    tieToOwner();
    return QDialog::exec();
}

bool KDMessageBox::askQuit(const QString &text, const QRect &area)
{
    // Without a parent and without placeOver, tieToOwner looks to the active window for an owner
    // and leaves the position set here alone. A box 400 wide over an area 1000 wide starts 300
    // from its left edge.
    KDMessageBox box(nullptr);
    box.move(area.left() + (area.width() - box.width()) / 2,
             area.top() + (area.height() - box.height()) / 2);
    box.setMessage(text.isEmpty() ? KDLanguage::getInstance()->getCommonText(
                       QStringLiteral("ids_quitQuestion"))
                                  : text);
    box.setType(2, QString(), QString(), QString(), QString());
    box.exec();
    // No, Cancel and a closed box all count as not quitting.
    return box.result == Yes;
}

void KDMessageBox::tieToOwner()
{
    // The area to cover decides first, then the parent, then whichever window of the program is
    // active.
    QWidget *owner = nullptr;
    if (over)
        owner = over->window();
    else if (parentWidget())
        owner = parentWidget()->window();
    else
        owner = QApplication::activeWindow();
    // With no visible owner the box still opens, but untied and where it already stood.
    if (!owner || owner == this || !owner->isVisible())
        return;

    if (over) {
        // Read now, not when the box was built: the window manager may have
        // placed or moved the window since.
        const QRect area = over->isWindow() ? over->frameGeometry()
                                            : QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
        QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), area);
        if (const QScreen *screen = owner->screen()) {
            const QRect desk = screen->availableGeometry();
            // A box larger than the desk is not clamped, since the lower bound would then exceed
            // the upper one.
            if (placed.width() <= desk.width() && placed.height() <= desk.height()) {
                // A QRect's right edge is its last pixel, hence the + 1: on a desk from 0 to 1919
                // a box 400 wide may start at 1520 at most and then ends at 1919.
                placed.moveLeft(
                    qBound(desk.left(), placed.left(), desk.right() - placed.width() + 1));
                placed.moveTop(
                    qBound(desk.top(), placed.top(), desk.bottom() - placed.height() + 1));
            }
        }
        move(placed.topLeft());
    }

    // The native window must exist for the tie, and the tie must be made
    // before the window is mapped.
    create();
    if (QWindow *handle = windowHandle())
        handle->setTransientParent(owner->windowHandle());
}

void KDMessageBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries the keypad modifier by itself, so that one modifier is allowed
    // for it; with Shift, Ctrl or Alt the key goes to the dialog's own handling.
    const bool plain
        = !event->modifiers()
          || (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        // The buttons are not auto-default, so a focused "Non" would let the
        // key reach the dialog, which answers with its default "Oui".
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (focused && isAncestorOf(focused) && focused->isVisible() && focused->isEnabled()) {
            // Runs the button's slot, which sets result and closes the box. The return keeps the
            // dialog from answering the same key a second time.
            focused->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Called by the constructor and again by each setType, so it starts from all buttons hidden: going
// from the yes/no layout back to one button leaves no second button behind.
void KDMessageBox::updateLayout()
{
    constexpr int row = 160;
    constexpr int buttonHeight = 30;
    constexpr int minimumButtonWidth = 100;
    constexpr int gap = 10;
    const int boxWidth = width();

    ui->pushButtonYes->hide();
    ui->pushButtonNo->hide();
    ui->pushButtonCancel->hide();

    ui->pushButtonYes->setStyleSheet(buttonStyle("pushButtonYes", "Button_OK"));
    // Place and width for the one-button layout; the yes/no branch below overrides both.
    ui->pushButtonYes->setGeometry((boxWidth - minimumButtonWidth) / 2, row, minimumButtonWidth,
                                   buttonHeight);
    // Default and focused, so Enter answers with this button until the user moves the focus.
    ui->pushButtonYes->setDefault(true);
    ui->pushButtonYes->setFocus();
    ui->pushButtonYes->show();

    ui->pushButtonNo->setText(noText);
    ui->pushButtonNo->setStyleSheet(buttonStyle("pushButtonNo", "Button_OK"));
    ui->pushButtonCancel->setText(cancelText);
    // Gets its caption and look but stays hidden in both layouts.
    ui->pushButtonCancel->setStyleSheet(buttonStyle("pushButtonCancel", "Button_CANCEL"));

    if (type == 2) {
        ui->pushButtonYes->setText(yesText);
        ui->pushButtonNo->setText(noText);
        // The buttons' own font, as the form gives it.
        const QFontMetrics metrics(KD::arialFont(10));
        // Each button grows with its caption but not below 100. In a box 400 wide, captions of 80
        // and 130 give widths of 100 and 140; x is (400 - 140 - 100 - 10) / 2 = 75, the second
        // button starts at 185 and ends at 325, leaving 75 on the right as well.
        const int yesWidth = qMax(metrics.horizontalAdvance(yesText) + gap, minimumButtonWidth);
        const int noWidth = qMax(metrics.horizontalAdvance(noText) + gap, minimumButtonWidth);
        const int x = (boxWidth - noWidth - yesWidth - gap) / 2;
        ui->pushButtonYes->setGeometry(x, row, yesWidth, buttonHeight);
        ui->pushButtonNo->setGeometry(x + yesWidth + gap, row, noWidth, buttonHeight);
        ui->pushButtonNo->show();
    } else {
        // Only the one-button and yes/no layouts exist; any other type gets
        // the one-button layout so that the box can always be answered.
        ui->pushButtonYes->setText(okText);
    }
}

void KDMessageBox::on_pushButtonYes_clicked()
{
    // This button also serves as the OK button of the one-button layout, so confirming a plain
    // message gives Yes too.
    result = Yes;
    close();
}

void KDMessageBox::on_pushButtonNo_clicked()
{
    // Kept apart from Cancel so that a caller can tell a refusal from a box closed without an
    // answer.
    result = No;
    close();
}

void KDMessageBox::on_pushButtonCancel_clicked()
{
    result = Cancel;
    close();
}

void KDMessageBox::titleBarClosed()
{
    // Set explicitly, so the title bar gives Cancel whatever result held before.
    result = Cancel;
    close();
}
