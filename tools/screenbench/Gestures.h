// What the product's and the bare gestures share: timing one gesture until
// its screen is still, a click on a widget as the window system would
// deliver it, and answering the next modal window from inside its own event
// loop.
#pragma once

#include "BenchApplication.h"

#include <QObject>
#include <QPoint>
#include <QString>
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
// Scrolls a list from its top to its end a view at a time, each step's
// events delivered; then waits until the screen is still.
bool scrollThrough(QListWidget *list);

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

// The gestures on a home screen and the child settings it opens, which the
// program's screens and the bare ones both run. Each timed method runs one
// round and adds its milliseconds to `samples`.
class HomeGestures
{
public:
    virtual ~HomeGestures() = default;
    // A click on the profile's row until its settings are filled and still.
    virtual bool openChild(int profileId, std::vector<double> &samples) = 0;
    // Untimed: the settings open from the row, and their sites page shown.
    virtual bool openSites(int profileId) = 0;
    // Back to the home screen.
    virtual bool closeChild() = 0;
    // Untimed, on the sites page: both lists scrolled from their top to
    // their end a view at a time, so that every row has been in view.
    virtual bool scrollAllSites() = 0;
    // On the sites page: an address typed, then "add" until its row shows.
    virtual bool addSite(const QString &address, std::vector<double> &samples) = 0;
    // Its row selected and deleted, untimed; then the time from "yes" in the
    // question until the row is gone and all still.
    virtual bool removeSite(const QString &address, std::vector<double> &samples) = 0;
    // On the sites page: an address added, untimed; then the planning tab,
    // whose save question is answered "yes". The time runs from that click
    // until still.
    virtual bool saveAfterYes(const QString &address, std::vector<double> &samples) = 0;
    // A new profile through the wizard; the time runs from the click on its
    // last button until the home screen lists it and is still. The profile
    // is gone again afterwards.
    virtual bool wizardFinish(std::vector<double> &samples) = 0;
};

// The next modal box's button of that name is clicked; `start` becomes the
// moment just before the click.
std::function<bool(QWidget *)> clickInModal(const char *button, Clock::time_point *start = nullptr);

} // namespace screenbench
