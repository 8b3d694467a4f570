/*
 * Names the window, then attaches the title bar if given; the window itself must not be null.
 */
#include "KDFramelessWindow.h"

#include "KDTitleBar.h"

#include <QIcon>
#include <QWidget>

namespace KD {

void setUpFramelessWindow(QWidget *window, KDTitleBar *bar, const QString &title)
{
    window->setWindowTitle(title);
    window->setWindowIcon(QIcon(QStringLiteral(":/images/app.ico")));
    if (bar)
        bar->attachTo(window);
}

} // namespace KD
