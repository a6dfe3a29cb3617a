/*
 * Answers whether the caller is on the QCoreApplication's thread; true when no application exists.
 */
#include "VexoTreskApp/ViewModels/Runtime/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace vexo::viewmodel {

bool isMainThread()
{
    const auto* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace vexo::viewmodel
