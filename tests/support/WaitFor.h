#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

// Waits until condition() holds or timeoutMs has passed, and returns whether it holds. Runs the
// calling thread's events in short slices meanwhile (deferred deletions included), so queued
// calls and timers keep working. The only way the tests wait.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    return true;
}
