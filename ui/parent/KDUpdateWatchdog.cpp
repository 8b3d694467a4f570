/*
 * Lets all watchdogs share one static pointer to the running one, so starting a watchdog stops its
 * predecessor, and expiry or destruction clears the pointer.
 */
#include "KDUpdateWatchdog.h"

KDUpdateWatchdog *KDUpdateWatchdog::running = nullptr;
int KDUpdateWatchdog::timeoutMs = 180000;

KDUpdateWatchdog::KDUpdateWatchdog(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &KDUpdateWatchdog::timedOut);
}

KDUpdateWatchdog::~KDUpdateWatchdog()
{
    if (running == this)
        running = nullptr;
}

void KDUpdateWatchdog::start()
{
    stopRunning();
    running = this;
    timer.start(timeoutMs);
}

void KDUpdateWatchdog::stopRunning()
{
    if (!running)
        return;
    running->timer.stop();
    running = nullptr;
}

void KDUpdateWatchdog::timedOut()
{
    if (running != this)
        return;
    // Cleared before the signal, so a receiver of expired can already start a watchdog again.
    running = nullptr;
    emit expired();
}
