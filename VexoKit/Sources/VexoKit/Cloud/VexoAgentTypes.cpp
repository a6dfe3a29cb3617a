/*
 * Implements the agent's value and record types. AnySendableValue holds a string, number, boolean,
 * array, object or null. It converts to and from plain JSON (toFoundation, fromFoundation), and to
 * and from a keyed form where one case-name key wraps the payload under "_0". Tool definitions,
 * step records and chat messages write themselves as JSON objects; their fromJson readers throw
 * json::TypeError on any missing or mistyped field. Identifiers must be UUID text and are stored
 * upper-cased; dates are seconds since the reference date.
 */
#include "VexoKit/Cloud/VexoAgentTypes.h"

#include <array>
#include <charconv>
#include <cmath>

#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Uuid.h"

namespace json = vexo::json;

namespace {

// The six case names fromKeyedJson looks for; exactly one must be present.
constexpr std::array kKinds{AnySendableValue::Kind::string, AnySendableValue::Kind::number,
                            AnySendableValue::Kind::boolean, AnySendableValue::Kind::array,
                            AnySendableValue::Kind::object, AnySendableValue::Kind::null};

// 2^63: doubles at or beyond it (or below its negative) do not fit a signed 64-bit integer.
constexpr double kInt64Limit = 9223372036854775808.0;

// -2^63 is accepted as the lowest int64; 2^63 is refused, and so is the double nearest 2^63 - 1,
// which rounds to 2^63.
bool fitsInt64(double whole) { return whole >= -kInt64Limit && whole < kInt64Limit; }

// to_chars without a format gives the shortest text that reads back to the same double: 0.1 gives
// "0.1" and 1e20 gives "1e+20".
std::string shortest(double value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

// 24 bytes hold the 20 characters of the lowest int64.
std::string decimal(std::int64_t value)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

bool isAsciiDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A valid identifier text in the upper-case form records are written with.
std::string requireIdentifier(const json::Value& object, std::string_view key)
{
    std::string text = json::requireString(object, key);
    if (!vexo::uuid::isValid(text)) {
        throw json::TypeError(std::string(key) + ": not a UUID");
    }
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The number is read as seconds since the reference date, the same field toJson writes.
vexo::Date requireDate(const json::Value& object, std::string_view key)
{
    return vexo::Date{json::requireDouble(object, key)};
}

void requireObjectValue(const json::Value& value, std::string_view context)
{
    if (!value.is_object()) {
        throw json::TypeError(std::string(context) + ": expected an object");
    }
}

} // namespace

// MARK: - AnySendableValue

AnySendableValue AnySendableValue::string(std::string text)
{
    return AnySendableValue(std::in_place_type<std::string>, std::move(text));
}
AnySendableValue AnySendableValue::number(double value) { return AnySendableValue(std::in_place_type<double>, value); }
AnySendableValue AnySendableValue::boolean(bool value) { return AnySendableValue(std::in_place_type<bool>, value); }
AnySendableValue AnySendableValue::array(Array elements)
{
    return AnySendableValue(std::in_place_type<Array>, std::move(elements));
}
AnySendableValue AnySendableValue::object(Object members)
{
    return AnySendableValue(std::in_place_type<Object>, std::move(members));
}

// Same kind and equal contents; a NaN number never equals itself.
bool operator==(const AnySendableValue& a, const AnySendableValue& b) { return a.storage_ == b.storage_; }

// The final return is reached only for a value outside the six kinds.
json::Value AnySendableValue::toFoundation() const
{
    switch (kind()) {
    case Kind::string: return *asString();
    case Kind::number: return *asNumber();
    case Kind::boolean: return *asBoolean();
    case Kind::array: {
        json::Value elements = json::Value::array();
        for (const auto& element : *asArray()) {
            elements.push_back(element.toFoundation());
        }
        return elements;
    }
    case Kind::object: return AnySendableValues::toFoundation(*asObject());
    case Kind::null: return nullptr;
    }
    return nullptr;
}

// Booleans are tested before numbers, and numbers equal to 0 or 1 become booleans: 1 and 1.0 give
// true, 2 gives the number 2.
AnySendableValue AnySendableValue::fromFoundation(const json::Value& value)
{
    if (value.is_string()) {
        return string(value.get<std::string>());
    }
    if (value.is_boolean()) {
        return boolean(value.get<bool>());
    }
    // The platform's boolean test also takes any number that is exactly 0 or 1.
    if (value.is_number()) {
        const double number = value.get<double>();
        if (number == 0.0 || number == 1.0) {
            return boolean(number == 1.0);
        }
        if (value.is_number_integer()) {
            // An integer beyond 2^53 becomes the nearest double, as the platform gives it.
            return AnySendableValue::number(value.is_number_unsigned()
                                                ? static_cast<double>(value.get<std::uint64_t>())
                                                : static_cast<double>(value.get<std::int64_t>()));
        }
        return AnySendableValue::number(number);
    }
    if (value.is_array()) {
        Array elements;
        elements.reserve(value.size());
        for (const auto& element : value) {
            elements.push_back(fromFoundation(element));
        }
        return array(std::move(elements));
    }
    if (value.is_object()) {
        Object members;
        for (const auto& [key, member] : value.items()) {
            members.emplace(key, fromFoundation(member));
        }
        return object(std::move(members));
    }
    return null();
}

// 3.0 gives "3", 2.5 gives "2.5", 1e20 goes through shortest since it exceeds int64, and true
// gives "true". Containers and null give nullopt.
std::optional<std::string> AnySendableValue::stringValue() const
{
    switch (kind()) {
    case Kind::string: return *asString();
    case Kind::boolean: return *asBoolean() ? "true" : "false";
    case Kind::number: {
        const double value = *asNumber();
        if (std::isfinite(value) && value == std::trunc(value) && fitsInt64(value)) {
            // Through the integer, so -0 gives "0".
            return decimal(static_cast<std::int64_t>(value));
        }
        return shortest(value);
    }
    case Kind::array:
    case Kind::object:
    case Kind::null: return std::nullopt;
    }
    return std::nullopt;
}

// A string other than "true", "1" or "yes" (in any case) gives false, not nullopt; a number gives
// nullopt.
std::optional<bool> AnySendableValue::boolValue() const
{
    if (const auto* value = asBoolean()) {
        return *value;
    }
    if (const auto* text = asString()) {
        const std::string lower = vexo::unicode::lowercased(*text);
        return lower == "true" || lower == "1" || lower == "yes";
    }
    return std::nullopt;
}

// Numbers are truncated toward zero: 3.9 gives 3 and -3.9 gives -3. Strings must be an optional
// sign plus digits: "+42" gives 42 and "-7" gives -7. "4.0", "-" and a value past int64 give
// nullopt.
std::optional<std::int64_t> AnySendableValue::intValue() const
{
    if (const auto* value = asNumber()) {
        if (!std::isfinite(*value)) {
            return std::nullopt;
        }
        const double whole = std::trunc(*value);
        return fitsInt64(whole) ? std::optional(static_cast<std::int64_t>(whole)) : std::nullopt;
    }
    if (const auto* text = asString()) {
        std::string_view digits = *text;
        const bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            digits.remove_prefix(1);
        }
        if (!isAsciiDigits(digits)) {
            return std::nullopt;
        }
        // from_chars reads "-" but not "+": hand it the minus with the digits.
        const std::string_view number = negative ? std::string_view(*text) : digits;
        std::int64_t result = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result);
        if (error != std::errc() || end != number.data() + number.size()) {
            return std::nullopt;
        }
        return result;
    }
    return std::nullopt;
}

// "a" gives {"string":{"_0":"a"}}, true gives {"bool":{"_0":true}}, and null gives {"null":{}}
// with no payload.
json::Value AnySendableValue::toKeyedJson() const
{
    json::Value payload;
    switch (kind()) {
    case Kind::string: payload = *asString(); break;
    case Kind::number: payload = *asNumber(); break;
    case Kind::boolean: payload = *asBoolean(); break;
    case Kind::array:
        payload = json::Value::array();
        for (const auto& element : *asArray()) {
            payload.push_back(element.toKeyedJson());
        }
        break;
    case Kind::object:
        payload = json::Value::object();
        for (const auto& [key, member] : *asObject()) {
            payload[key] = member.toKeyedJson();
        }
        break;
    case Kind::null: return json::Value{{"null", json::Value::object()}};
    }
    return json::Value{{std::string(AnySendableValues::caseName(kind())), json::Value{{"_0", std::move(payload)}}}};
}

// Keys other than the six case names are ignored. A null body must be an object, but its contents
// are not read. Arrays and objects read each element recursively, so one bad element fails the
// whole value.
AnySendableValue AnySendableValue::fromKeyedJson(const json::Value& value)
{
    requireObjectValue(value, "AnySendableValue");
    std::optional<Kind> found;
    int count = 0;
    for (const auto candidate : kKinds) {
        if (value.contains(AnySendableValues::caseName(candidate))) {
            found = candidate;
            ++count;
        }
    }
    if (count != 1) {
        throw json::TypeError("Invalid number of keys found, expected one.");
    }
    const auto name = AnySendableValues::caseName(*found);
    const auto& body = value.at(std::string(name));
    requireObjectValue(body, name);
    if (*found == Kind::null) {
        return null();
    }
    const auto it = body.find("_0");
    if (it == body.end()) {
        throw json::TypeError(std::string(name) + "._0: missing");
    }
    const json::Value& payload = *it;
    const std::string context = std::string(name) + "._0";
    switch (*found) {
    case Kind::string: return string(json::asString(payload, context));
    case Kind::number: return number(json::asDouble(payload, context));
    case Kind::boolean: return boolean(json::asBool(payload, context));
    case Kind::array: {
        if (!payload.is_array()) {
            throw json::TypeError(context + ": expected an array");
        }
        Array elements;
        elements.reserve(payload.size());
        for (const auto& element : payload) {
            elements.push_back(fromKeyedJson(element));
        }
        return array(std::move(elements));
    }
    case Kind::object: {
        requireObjectValue(payload, context);
        Object members;
        for (const auto& [key, member] : payload.items()) {
            members.emplace(key, fromKeyedJson(member));
        }
        return object(std::move(members));
    }
    case Kind::null: break;
    }
    return null();
}

namespace AnySendableValues {

// The boolean kind is written as "bool", not as its enum name.
std::string_view caseName(AnySendableValue::Kind kind)
{
    switch (kind) {
    case AnySendableValue::Kind::string: return "string";
    case AnySendableValue::Kind::number: return "number";
    case AnySendableValue::Kind::boolean: return "bool";
    case AnySendableValue::Kind::array: return "array";
    case AnySendableValue::Kind::object: return "object";
    case AnySendableValue::Kind::null: return "null";
    }
    return "null";
}

json::Value toFoundation(const AnySendableValue::Object& members)
{
    json::Value object = json::Value::object();
    for (const auto& [key, member] : members) {
        object[key] = member.toFoundation();
    }
    return object;
}

} // namespace AnySendableValues

// MARK: - Records

json::Value VexoAgentToolDefinition::toOpenAIDictionary() const
{
    // A function-type entry; the parameters schema goes out as plain JSON through toFoundation.
    return json::Value{
        {"type", "function"},
        {"function",
         json::Value{{"name", name}, {"description", description},
                     {"parameters", AnySendableValues::toFoundation(parametersJSON)}}},
    };
}

// Any missing or mistyped field throws; the id comes back upper-cased.
VexoAgentStepRecord VexoAgentStepRecord::fromJson(const json::Value& object)
{
    requireObjectValue(object, "step");
    VexoAgentStepRecord record;
    record.id = requireIdentifier(object, "id");
    record.toolName = json::requireString(object, "toolName");
    record.summary = json::requireString(object, "summary");
    record.ok = json::requireBool(object, "ok");
    record.timestamp = requireDate(object, "timestamp");
    return record;
}

// Writes the same keys fromJson reads, so a record reads back equal to what was written.
json::Value VexoAgentStepRecord::toJson() const
{
    return json::Value{{"id", id},
                       {"toolName", toolName},
                       {"summary", summary},
                       {"ok", ok},
                       {"timestamp", timestamp.secondsSinceReferenceDate}};
}

// Only two roles exist, so anything that is not user is written as "assistant".
std::string VexoAgentChatMessage::rawValue(Role role) { return role == Role::user ? "user" : "assistant"; }

// Case-sensitive: "User" is refused.
std::optional<VexoAgentChatMessage::Role> VexoAgentChatMessage::roleFromRawValue(std::string_view raw)
{
    if (raw == "user") {
        return Role::user;
    }
    if (raw == "assistant") {
        return Role::assistant;
    }
    return std::nullopt;
}

// An unknown role throws with its text, and one bad step fails the whole message.
VexoAgentChatMessage VexoAgentChatMessage::fromJson(const json::Value& object)
{
    requireObjectValue(object, "message");
    VexoAgentChatMessage message;
    message.id = requireIdentifier(object, "id");
    const std::string role = json::requireString(object, "role");
    const auto parsedRole = roleFromRawValue(role);
    if (!parsedRole) {
        throw json::TypeError("role: unknown value \"" + role + "\"");
    }
    message.role = *parsedRole;
    message.text = json::requireString(object, "text");
    for (const auto& step : json::requireArray(object, "steps")) {
        message.steps.push_back(VexoAgentStepRecord::fromJson(step));
    }
    message.isError = json::requireBool(object, "isError");
    message.timestamp = requireDate(object, "timestamp");
    return message;
}

// Mirrors fromJson's keys, with the steps written through VexoAgentStepRecord::toJson.
json::Value VexoAgentChatMessage::toJson() const
{
    json::Value stepList = json::Value::array();
    for (const auto& step : steps) {
        stepList.push_back(step.toJson());
    }
    return json::Value{{"id", id},         {"role", rawValue(role)}, {"text", text},
                       {"steps", stepList}, {"isError", isError},     {"timestamp", timestamp.secondsSinceReferenceDate}};
}
