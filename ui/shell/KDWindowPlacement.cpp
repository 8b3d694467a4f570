/*
 * Centres top-level windows on the primary screen and brings them forward, optionally with focus.
 */
#include "KDWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace KD {

void centerOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a window or a screen nothing moves.
    if (!window || !screen)
        return;
    window->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                            screen->availableGeometry()));
}

void bringToFront(QWidget *window)
{
    // Raising does not restore a minimised window, so that bit is cleared first; the others, such
    // as maximised, are kept.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void centerShowActivate(QWidget *window)
{
    centerOnScreen(window);
    window->show();
    bringToFront(window);
}

void showWithFocus(QWidget *window)
{
    centerOnScreen(window);
    window->show();
    window->activateWindow();
    window->raise();
    window->setFocus();
}

} // namespace KD
