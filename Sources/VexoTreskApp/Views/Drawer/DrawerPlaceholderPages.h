// The drawer's Duplicates and Disk Usage pages. They are empty for now; each factory is the one place
// where its tab's view will be made.
#pragma once

#include <QWidget>

namespace vexo::app {

class TreskModelSignals;

QWidget* makeDuplicatesDrawerPage(TreskModelSignals& modelSignals, QWidget* parent);
QWidget* makeDiskUsageDrawerPage(TreskModelSignals& modelSignals, QWidget* parent);

} // namespace vexo::app
