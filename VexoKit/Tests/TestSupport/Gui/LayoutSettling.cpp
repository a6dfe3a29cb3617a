/*
 * Runs the event loop in passes until a widget's layout stops moving. It counts layout requests
 * through an event filter on the whole application. Each pass polishes the widget, activates its
 * layout, flushes posted layout requests and processes events. A pass is quiet when the filter saw
 * no layout request and the widget kept its size.
 */
#include "TestSupport/Gui/LayoutSettling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLayout>

namespace vexo::test {

namespace {

// Counts the layout requests delivered while it is installed.
class LayoutRequestCounter : public QObject {
public:
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) {
            ++seen;
        }
        // Returning false lets every event go on to its receiver; the filter only counts.
        return false;
    }
};

} // namespace

bool waitForSettledLayout(QWidget& widget, int deadlineMilliseconds)
{
    LayoutRequestCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    int quietPasses = 0;
    QSize lastSize = widget.size();
    while (quietPasses < 2 && clock.elapsed() < deadlineMilliseconds) {
        counter.seen = 0;
        widget.ensurePolished();
        if (QLayout* layout = widget.layout()) {
            layout->activate();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool quiet = counter.seen == 0 && widget.size() == lastSize;
        lastSize = widget.size();
        // Any busy pass resets the count, so quiet, busy, quiet, quiet ends after the fourth pass.
        quietPasses = quiet ? quietPasses + 1 : 0;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quietPasses >= 2;
}

} // namespace vexo::test
