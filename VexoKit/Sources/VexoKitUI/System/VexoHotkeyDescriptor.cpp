/*
 * Serialises a hot-key descriptor as a two-field JSON object and parses it back, requiring both
 * fields to be integers within the unsigned 32-bit range.
 */
#include "VexoKitUI/System/VexoHotkeyDescriptor.h"

#include <limits>
#include <string>

namespace {

std::uint32_t requireUInt32(const vexo::json::Value& object, std::string_view key)
{
    const std::int64_t value = vexo::json::requireInt(object, key);
    // Reading as 64 bits lets values above INT32_MAX pass. A value of -1 or 4294967296 throws
    // TypeError naming the key.
    if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) {
        throw vexo::json::TypeError(std::string(key) + ": not an unsigned 32-bit integer");
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

vexo::json::Value VexoHotkeyDescriptor::toJson() const
{
    return {{"keyCode", keyCode}, {"carbonModifiers", carbonModifiers}};
}

VexoHotkeyDescriptor VexoHotkeyDescriptor::fromJson(const vexo::json::Value& value)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError("hot key: not an object");
    }
    return {requireUInt32(value, "keyCode"), requireUInt32(value, "carbonModifiers")};
}
