// The application object of the screen benchmark, which watches every event
// the GUI thread delivers so that a gesture can be timed until its screen is
// still.
//
// Still: the GUI thread's event loop has run for kQuietMs without delivering
// a single event (no posted event, no timer, no paint, no socket
// notification) other than the probe's own timer. The time a gesture took
// ends where the last event before that quiet stretch finished, or where the
// gesture's own code returned when that is later; the quiet stretch itself is
// not counted.
#pragma once

#include <QApplication>
#include <QPointer>

#include <chrono>
#include <cstdint>

namespace screenbench {

using Clock = std::chrono::steady_clock;

// Milliseconds from one point of the clock to another.
inline double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

class BenchApplication : public QApplication
{
public:
    static constexpr int kQuietMs = 5;

    BenchApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Runs the event loop until the screen is still (see above) and returns
    // the moment it became so, never earlier than `floor`. Fails (returns
    // false) when it is not still after `timeoutMs`.
    bool waitStill(Clock::time_point floor, Clock::time_point &still, int timeoutMs = 120000);

    static BenchApplication *instance();

private:
    QPointer<QObject> probe;
    uint64_t delivered = 0;
    Clock::time_point lastEnd;
};

// Runs the event loop until the condition holds; false after `timeoutMs`.
template<typename Condition>
bool waitFor(Condition condition, int timeoutMs = 120000)
{
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (msBetween(start, Clock::now()) > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace screenbench
