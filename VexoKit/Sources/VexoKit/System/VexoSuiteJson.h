// JSON pieces shared by the suite's buses: whole-second ISO-8601 dates and 32-bit integers, both strict.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"

namespace vexo::suitejson {

// "2026-12-13T18:23:26Z"; a fraction of a second is dropped.
json::Value dateValue(Date date);
// A string in the whole-second form; anything else (a number, a fraction of a second) throws TypeError.
Date asDate(const json::Value& value, std::string_view context);
Date requireDate(const json::Value& object, std::string_view key);

// An integer within the signed 32-bit range; 1.5, true or 2147483648 throws TypeError.
std::int32_t asInt32(const json::Value& value, std::string_view context);
std::int32_t requireInt32(const json::Value& object, std::string_view key);
std::optional<std::int32_t> optionalInt32(const json::Value& object, std::string_view key);

} // namespace vexo::suitejson
