// Enumerations with text raw values: exact raw-value lookup, declaration-order case lists and JSON forms.
//
// An enumeration opts in by specialising RawValueTable:
//   template <> struct RawValueTable<SortField> {
//       static constexpr std::pair<SortField, std::string_view> entries[] = {{SortField::name, "name"}, ...};
//   };
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VexoKit/Platform/Json.h"

template <typename E>
struct RawValueTable; // entries[] in declaration order

template <typename E>
concept RawValueEnum = requires { RawValueTable<E>::entries; };

// The raw value of a case.
template <RawValueEnum E>
std::string rawValue(E value)
{
    for (const auto& [candidate, raw] : RawValueTable<E>::entries) {
        if (candidate == value) {
            return std::string(raw);
        }
    }
    return {};
}

// The case whose raw value is exactly `raw` (letter case counts, nothing trimmed).
template <RawValueEnum E>
std::optional<E> fromRawValue(std::string_view raw)
{
    for (const auto& [candidate, text] : RawValueTable<E>::entries) {
        if (text == raw) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Every case in declaration order.
template <RawValueEnum E>
std::vector<E> allCases()
{
    std::vector<E> cases;
    for (const auto& entry : RawValueTable<E>::entries) {
        cases.push_back(entry.first);
    }
    return cases;
}

// JSON form: the raw value as one string.
template <RawValueEnum E>
vexo::json::Value enumToJson(E value)
{
    return rawValue(value);
}

// Any other JSON value, or a string that is no raw value, fails with vexo::json::TypeError.
template <RawValueEnum E>
E enumFromJson(const vexo::json::Value& value, std::string_view context = "value")
{
    const std::string raw = vexo::json::asString(value, context);
    if (auto parsed = fromRawValue<E>(raw)) {
        return *parsed;
    }
    throw vexo::json::TypeError(std::string(context) + ": unknown value \"" + raw + "\"");
}
