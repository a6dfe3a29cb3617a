// Waiting on a condition in the window's tests: the event loop runs and the condition is looked at again after
// every batch of events (the lanes' results come back as events), until it holds or the deadline passes.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace vexo::app::test {

inline bool waitForCondition(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // A condition can come true without an event of this thread announcing it (a file written by a lane): a
    // light timer wakes the loop now and then to look.
    QTimer wake;
    wake.start(10);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace vexo::app::test
