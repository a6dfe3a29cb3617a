// Pictures taken once a widget's layout has settled, not half-way through a chain of layout requests.
#pragma once

#include <QImage>
#include <QWidget>

namespace vexo::test {

// Runs the event loop until no layout request is delivered anywhere in the application for two passes in a
// row (and the widget's size holds), or until the deadline; false when the layout still moved then.
bool waitForSettledLayout(QWidget& widget, int deadlineMilliseconds = 3000);

} // namespace vexo::test
