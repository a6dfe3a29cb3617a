/*
 * Strict JSON helpers for the suite records. Dates are written with iso8601::format and read back
 * only as whole-second ISO-8601 strings. Integers are read as 64-bit values and narrowed to 32
 * bits only after a range check. The require forms throw TypeError, naming the key, when the value
 * is not an object or the key is missing.
 */
#include "VexoKit/System/VexoSuiteJson.h"

#include <limits>
#include <string>

#include "VexoKit/Platform/Iso8601.h"

namespace vexo::suitejson {

json::Value dateValue(Date date) { return iso8601::format(date); }

Date asDate(const json::Value& value, std::string_view context)
{
    const std::string text = json::asString(value, context);
    if (auto date = iso8601::parseWholeSeconds(text)) {
        return *date;
    }
    throw json::TypeError(std::string(context) + ": not an ISO-8601 date in whole seconds");
}

Date requireDate(const json::Value& object, std::string_view key)
{
    if (!object.is_object() || !object.contains(key)) {
        throw json::TypeError(std::string(key) + ": missing");
    }
    return asDate(object.at(std::string(key)), key);
}

std::int32_t asInt32(const json::Value& value, std::string_view context)
{
    const std::int64_t number = json::asInt(value, context);
    // The range check runs on the 64-bit value before the cast, so 2147483648 throws instead of
    // wrapping to a negative number.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        throw json::TypeError(std::string(context) + ": outside the 32-bit range");
    }
    return static_cast<std::int32_t>(number);
}

std::int32_t requireInt32(const json::Value& object, std::string_view key)
{
    if (!object.is_object() || !object.contains(key)) {
        throw json::TypeError(std::string(key) + ": missing");
    }
    return asInt32(object.at(std::string(key)), key);
}

std::optional<std::int32_t> optionalInt32(const json::Value& object, std::string_view key)
{
    // An explicit null counts as absent, so {"k": null} gives nullopt, while {"k": "x"} still
    // throws.
    if (!object.is_object() || !object.contains(key) || object.at(std::string(key)).is_null()) {
        return std::nullopt;
    }
    return asInt32(object.at(std::string(key)), key);
}

} // namespace vexo::suitejson
