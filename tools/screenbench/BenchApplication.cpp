/*
 * Detects when the GUI thread has gone quiet by counting the events it delivers. notify raises the
 * counter and notes the time after each delivery; waitStill runs the event loop in stretches of
 * kQuietMs until one passes with the counter unchanged.
 */
#include "BenchApplication.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace screenbench {

BenchApplication::BenchApplication(int &argc, char **argv)
    : QApplication(argc, argv), lastEnd(Clock::now())
{
}

BenchApplication *BenchApplication::instance()
{
    // The cast is valid only when the process's application object is a BenchApplication.
    return static_cast<BenchApplication *>(QCoreApplication::instance());
}

bool BenchApplication::notify(QObject *receiver, QEvent *event)
{
    const bool result = QApplication::notify(receiver, event);
    // Other threads (the service's stand-in, the broadcast receiver, the
    // log's writer) deliver events too; only the screens' thread counts.
    if (QThread::currentThread() == thread() && receiver != probe.data()) {
        ++delivered;
        lastEnd = Clock::now();
    }
    return result;
}

bool BenchApplication::waitStill(Clock::time_point floor, Clock::time_point &still, int timeoutMs)
{
    QTimer timer;
    timer.setSingleShot(true);
    // notify skips this timer's events, which would otherwise break each quiet stretch. The
    // QPointer clears itself when the timer goes out of scope.
    probe = &timer;
    const Clock::time_point start = Clock::now();
    for (;;) {
        const uint64_t before = delivered;
        QEventLoop loop;
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(kQuietMs);
        loop.exec();
        if (delivered == before) {
            still = std::max(lastEnd, floor);
            return true;
        }
        if (msBetween(start, Clock::now()) > timeoutMs)
            return false;
    }
}

} // namespace screenbench
