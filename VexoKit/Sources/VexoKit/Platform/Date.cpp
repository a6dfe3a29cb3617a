/*
 * Converts the system clock's current time, with fractional seconds, into a Date.
 */
#include "VexoKit/Platform/Date.h"

namespace vexo {

Date Date::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromUnixSeconds(std::chrono::duration<double>(since).count());
}

} // namespace vexo
