#pragma once

#include <QDeadlineTimer>
#include <QTest>

// Runs the event loop in short slices until condition() holds or timeoutMs has passed; returns
// whether it holds. The only way these tests wait.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}
