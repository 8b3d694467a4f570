// What the product's and the bare gestures share: timing one gesture until
// its screen is still, a click on a widget as the window system would
// deliver it, and answering the next modal window from inside its own event
// loop.
#pragma once

#include "BenchApplication.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QListWidgetItem;
class QWidget;

namespace screenbench {

// One gesture's failure, said once on the standard error; false.
bool failed(const std::string &why);

// Runs `act` (its clicks and typing), then the event loop until `ready`
// holds and the screen is still, and adds the milliseconds from the start to
// `samples`. The start is the moment `act` is called unless `act` moves it
// (a gesture whose timed part begins inside a modal window's own loop).
bool timeGesture(const std::function<void(Clock::time_point &start)> &act,
                 const std::function<bool()> &ready, std::vector<double> &samples);

// Waits, untimed, until `ready` holds and the screen is still.
bool settle(const std::function<bool()> &ready = [] { return true; });

// A left click at `at` (the widget's centre by default), delivered to the
// innermost widget there, as a pointer click would be.
void clickAt(QWidget *widget, QPoint at = QPoint(-1, -1));
// A click in the middle of a list's row, given to the list's viewport.
void clickRow(QListWidget *list, QListWidgetItem *item);

// Polls for the application's modal window from inside the loop that runs
// it; `act` gets it and returns true once it has done its work there, which
// ends the polling. The polling stops at the latest when the object ends.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(std::function<bool(QWidget *modal)> act);
    bool acted() const { return done; }

private:
    std::function<bool(QWidget *)> act;
    QTimer poll;
    bool done = false;
};

// The next modal box's button of that name is clicked; `start` becomes the
// moment just before the click.
std::function<bool(QWidget *)> clickInModal(const char *button, Clock::time_point *start = nullptr);

} // namespace screenbench
