// The one thread the model and the panes may be touched on, checked in debug builds.
#pragma once

#include <cassert>

namespace vexo::viewmodel {

// True on the thread of the running QCoreApplication, and anywhere when there is none (tests on a
// manual executor drive everything from their own thread).
bool isMainThread();

} // namespace vexo::viewmodel

// Mutating members of the model start with this; it costs nothing in release builds.
#define VEXO_ASSERT_MAIN_THREAD() assert(::vexo::viewmodel::isMainThread())
