// The bare Qt widgets program the benchmarked program's start-up, memory and
// idle time are read against: an application object and one small window
// with a label and a button, shown until the process is ended.
//
//   screenbench-bare [--ticks THREAD_MS TIMER_MS]
//
// --ticks  also wakes up as the program must while idle, doing nothing else:
//          a plain thread that sleeps THREAD_MS at a time and a timer of
//          TIMER_MS on the window's thread. What it costs is the floor of the
//          program's idle time on this machine.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <pthread.h>
#include <time.h>

#include <thread>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int ticks = int(arguments.indexOf(QStringLiteral("--ticks")));
    const long threadMs = ticks > 0 ? arguments.value(ticks + 1).toLong() : 0;
    const int timerMs = ticks > 0 ? arguments.value(ticks + 2).toInt() : 0;
    if (threadMs > 0) {
        // Ends with the process.
        std::thread([threadMs] {
            pthread_setname_np(pthread_self(), "ticking");
            timespec due;
            clock_gettime(CLOCK_MONOTONIC, &due);
            for (;;) {
                due.tv_nsec += threadMs * 1000000;
                due.tv_sec += due.tv_nsec / 1000000000;
                due.tv_nsec %= 1000000000;
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            }
        }).detach();
    }
    QTimer timer;
    if (timerMs > 0)
        timer.start(timerMs);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("screenbench")));
    layout->addWidget(new QPushButton(QStringLiteral("OK")));
    window.resize(400, 300);
    window.show();
    return app.exec();
}
