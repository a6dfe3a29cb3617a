/*
 * One atomic pointer holds the handler: install swaps it and returns the previous one, and reach
 * calls whatever it holds.
 */
#include "VexoKit/Platform/FaultPoints.h"

#include <atomic>

namespace vexo::faultpoints {

namespace {

std::atomic<Handler> installed{nullptr};

} // namespace

Handler install(Handler handler) { return installed.exchange(handler); }

void reach(const char* name)
{
    if (const Handler handler = installed.load(std::memory_order_acquire)) {
        handler(name);
    }
}

} // namespace vexo::faultpoints
