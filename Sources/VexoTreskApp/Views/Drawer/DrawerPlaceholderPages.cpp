/*
 * Creates empty, named widgets for the drawer's Duplicates and Disk Usage tabs. The model signals
 * argument is accepted but not read.
 */
#include "VexoTreskApp/Views/Drawer/DrawerPlaceholderPages.h"

namespace vexo::app {

QWidget* makeDuplicatesDrawerPage(TreskModelSignals&, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("duplicatesContent"));
    return page;
}

QWidget* makeDiskUsageDrawerPage(TreskModelSignals&, QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("diskUsageContent"));
    return page;
}

} // namespace vexo::app
