// Waits for news of an installation the parent confirmed. One watchdog runs
// in the whole program at a time, whichever updater page started it: news on
// any page stops it, and when none come within the time-out it tells the page
// that started it, once.
#pragma once

#include <QObject>
#include <QTimer>

class KDUpdateWatchdog : public QObject
{
    Q_OBJECT

public:
    explicit KDUpdateWatchdog(QObject *parent = nullptr);
    // A watchdog that goes away while it runs stops: nobody is left to tell.
    ~KDUpdateWatchdog() override;

    // Starts this watchdog with the current time-out; it takes the place of
    // any other that runs.
    void start();
    bool isRunning() const { return running == this; }

    // Whether a watchdog runs anywhere, and ending it (news arrived).
    static bool anyRunning() { return running != nullptr; }
    static void stopRunning();

    // Time-out in ms for watchdogs started from now on (default 180000).
    static void setTimeout(int ms) { timeoutMs = ms; }

signals:
    // No news came within the time-out.
    void expired();

private:
    void timedOut();

    QTimer timer;
    static KDUpdateWatchdog *running;
    static int timeoutMs;
};
