#include "KDTitleBar.h"
#include "ui_KDTitleBar.h"

#include "KDLogLine.h"
#include "KDLooks.h"
#include "KDPushButton.h"

#include <QLabel>
#include <QMouseEvent>

KDTitleBar::KDTitleBar(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::KDTitleBar)
    , pressX(0)
    , pressY(0)
    , window(nullptr)
    , movable(false)
    , dragging(false)
{
    // The form creates the close button last, above the title, so that it
    // stays clickable over a long title.
    ui->setupUi(this);
    const QString pressed = QStringLiteral(":/ZODiruzavade7/images/CloseWin10_Press.png");
    ui->pushButtonClose->setStyleSheet(
        KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonClose"),
                               QStringLiteral(":/images/CloseWin10_Gris.png"), pressed, pressed));
    // Drawn without a focus frame, the close button would be a Tab stop
    // nobody sees, where Space closes the window: as on any desktop title
    // bar, it is for the mouse only.
    ui->pushButtonClose->setFocusPolicy(Qt::NoFocus);
    setIcon(QStringLiteral(":/images/app.bmp"));
    applyLabelStyles(ui->labelTitle->font());
}

void KDTitleBar::applyLabelStyles(const QFont &font)
{
    // Windows style their own labels broadly (the pop-up gives every label a
    // border and a large bold font); the bar's labels keep their own look
    // whatever their window says.
    ui->labelTitle->setStyleSheet(
        QStringLiteral("QLabel#labelTitle{border:none; font: %1 %2pt \"%3\";}")
            .arg(font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"))
            .arg(font.pointSize())
            .arg(font.family()));
    ui->labelLogo->setStyleSheet(QStringLiteral("QLabel#labelLogo{border:none;}"));
}

KDTitleBar::~KDTitleBar()
{
    delete ui;
}

void KDTitleBar::setParentWindow(QWidget *parentWindow)
{
    window = parentWindow;
}

void KDTitleBar::attachTo(QWidget *parentWindow)
{
    setParentWindow(parentWindow);
    setMovable(true);
    setWidth(parentWindow->width() - 2 * x());
}

void KDTitleBar::setMovable(bool value)
{
    movable = value;
}

void KDTitleBar::setWidth(int width)
{
    if (width <= minimumWidth())
        return;
    setGeometry(x(), y(), width, height());
    ui->pushButtonClose->move(width - 50, 3);
    const QRect title = ui->labelTitle->geometry();
    ui->labelTitle->setGeometry(title.x(), title.y(), width - 100, title.height());
}

void KDTitleBar::setSmallLayout()
{
    setGeometry(x(), y(), width(), 25);

    ui->labelTitle->setGeometry(28, 5, ui->labelTitle->width(), 15);
    QFont titleFont = ui->labelTitle->font();
    titleFont.setPointSize(titleFont.pointSize() - 3);
    ui->labelTitle->setFont(titleFont);
    applyLabelStyles(titleFont);

    ui->labelLogo->setGeometry(ui->labelLogo->x(), 5, 15, 15);

    ui->pushButtonClose->setGeometry(width() - 25, 5, 15, 15);
    const QString pressed = QStringLiteral(":/images/Close_Small_Press.png");
    ui->pushButtonClose->setStyleSheet(
        KD::pictureButtonStyle(QStringLiteral("QPushButton#pushButtonClose"),
                               QStringLiteral(":/images/Close_Small.png"), pressed, pressed));
}

void KDTitleBar::setTitle(const QString &text)
{
    ui->labelTitle->setText(text);
}

void KDTitleBar::setIcon(const QString &path)
{
    ui->labelLogo->setPixmap(QPixmap(path));
}

void KDTitleBar::setCloseButtonEnabled(bool enabled)
{
    ui->pushButtonClose->setEnabled(enabled);
}

void KDTitleBar::clearCloseButtonFocus()
{
    ui->pushButtonClose->clearFocus();
}

bool KDTitleBar::isInside(const QPoint &position) const
{
    return position.x() >= 0 && position.x() < width() && position.y() >= 0
           && position.y() < height();
}

void KDTitleBar::mousePressEvent(QMouseEvent *event)
{
    pressX = event->pos().x();
    pressY = event->pos().y();
    dragging = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void KDTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // The bar keeps the mouse from the press to the release, so a pointer
    // that outruns the window and leaves the bar still drags it.
    if (dragging && (event->buttons() & Qt::LeftButton) && window && movable) {
        // The bar usually sits a pixel inside its window's border; counting
        // that offset keeps the grabbed point under the pointer.
        const QPoint offset = window->isAncestorOf(this) ? mapTo(window, QPoint(0, 0)) : QPoint();
        window->move(event->globalPos() - QPoint(pressX, pressY) - offset);
    }
    QFrame::mouseMoveEvent(event);
}

void KDTitleBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void KDTitleBar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isInside(event->pos()) && window) {
        if (window->isMaximized())
            emit showNormalWindow();
        else
            emit showMaximizedWindow();
    }
    QFrame::mouseDoubleClickEvent(event);
}

void KDTitleBar::on_pushButtonClose_clicked()
{
    KDLogLine::trace() << "KDTitleBar::on_pushButtonClose_clicked"
                       << " IN";
    emit closed();
    KDLogLine::trace() << "KDTitleBar::on_pushButtonClose_clicked"
                       << " OUT";
}
