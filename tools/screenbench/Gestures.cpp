/*
 * Runs and times single gestures by simulated mouse input. timeGesture performs the action, waits
 * for its result and then for stillness, and stores a sample only if both arrive. An action that
 * opens a modal box blocks inside that box's loop, so a ModalDriver created beforehand answers it
 * from a timer that fires there.
 */
#include "Gestures.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace screenbench {

bool failed(const std::string &why)
{
    std::fprintf(stderr, "screenbench: %s\n", why.c_str());
    return false;
}

bool timeGesture(const std::function<void(Clock::time_point &)> &act,
                 const std::function<bool()> &ready, std::vector<double> &samples)
{
    Clock::time_point start = Clock::now();
    act(start);
    // Taken before waiting, as the earliest end the sample may have when no event follows the
    // action.
    const Clock::time_point done = Clock::now();
    if (!waitFor(ready))
        return failed("a gesture's result never showed");
    Clock::time_point still;
    if (!BenchApplication::instance()->waitStill(done, still))
        return failed("a screen never became still");
    samples.push_back(msBetween(start, still));
    return true;
}

bool settle(const std::function<bool()> &ready)
{
    if (!waitFor(ready))
        return failed("a screen never reached the state the next gesture starts from");
    Clock::time_point still;
    return BenchApplication::instance()->waitStill(Clock::now(), still)
           || failed("a screen never became still");
}

void clickAt(QWidget *widget, QPoint at)
{
    if (at.x() < 0)
        at = widget->rect().center();
    // childAt() gives null where no child lies, and the click then goes to the widget itself.
    QWidget *target = widget->childAt(at);
    if (!target)
        target = widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, at));
}

void clickRow(QListWidget *list, QListWidgetItem *item)
{
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

bool scrollThrough(QListWidget *list)
{
    if (!list)
        return failed("a list to scroll is missing");
    QScrollBar *bar = list->verticalScrollBar();
    bar->setValue(bar->minimum());
    QCoreApplication::processEvents();
    while (bar->value() < bar->maximum()) {
        // A page step of zero would never reach the end, so at least one unit is moved.
        bar->setValue(bar->value() + std::max(1, bar->pageStep()));
        QCoreApplication::processEvents();
    }
    return settle();
}

ModalDriver::ModalDriver(std::function<bool(QWidget *)> action) : act(std::move(action))
{
    QObject::connect(&poll, &QTimer::timeout, this, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        if (done || !modal || !modal->isVisible())
            return;
        // Stopped first: an idle poll would keep the screen from ever being
        // still.
        poll.stop();
        done = act(modal);
        // The window may be up before its button is visible; the action then returns false and is
        // tried again on the next turn of the loop.
        if (!done)
            poll.start(0);
    });
    poll.start(0);
}

// Both pointers are kept, not what they point to, so the name and the start must outlive the
// returned function.
std::function<bool(QWidget *)> clickInModal(const char *button, Clock::time_point *start)
{
    return [button, start](QWidget *modal) {
        auto *target = modal->findChild<QWidget *>(QLatin1String(button));
        if (!target || !target->isVisible())
            return false;
        if (start)
            *start = Clock::now();
        QTest::mouseClick(target, Qt::LeftButton);
        return true;
    };
}

} // namespace screenbench
