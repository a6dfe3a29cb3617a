/*
 * Strict and lenient accessors over nlohmann::json values. The strict ones find a member through
 * member() or optionalMember() and convert it through an as* function, so every shape error
 * becomes a TypeError whose text starts with the key, as in "count: expected an integer, found
 * string". The lenient ones pass pointers along and turn a missing member, a wrong type or a
 * non-object parent into nullptr. tryParseObject runs nestingDepthExceeds before tryParse, so
 * deeply nested text never reaches the recursive parser.
 */
#include "VexoKit/Platform/Json.h"

#include <cmath>

namespace vexo::json {

namespace {

// [[noreturn]] lets callers such as asInt end on this call with no return after it; the message
// reads "<context>: expected <expected>, found <type_name()>".
[[noreturn]] void typeError(std::string_view context, std::string_view expected, const Value& value)
{
    throw TypeError(std::string(context) + ": expected " + std::string(expected) + ", found "
                    + value.type_name());
}

// A member that is present but holds null is returned as is, so a required member that is null
// fails later in the as* conversion with "found null" rather than "missing".
const Value& member(const Value& object, std::string_view key)
{
    if (!object.is_object()) {
        typeError(key, "a member of an object", object);
    }
    auto it = object.find(key);
    if (it == object.end()) {
        throw TypeError(std::string(key) + ": missing");
    }
    return *it;
}

// Unlike member(), null counts as absent, which is what lets optional* return nothing for {"k":
// null}; a non-object parent still throws.
const Value* optionalMember(const Value& object, std::string_view key)
{
    if (!object.is_object()) {
        typeError(key, "a member of an object", object);
    }
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

} // namespace

// Every library parse error is rethrown as TypeError so callers catch one type; the library's
// message follows the prefix.
Value parse(std::string_view text)
{
    try {
        return Value::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw TypeError(std::string("malformed JSON: ") + error.what());
    }
}

std::optional<Value> tryParse(std::string_view text)
{
    // With exceptions off, malformed text yields a discarded value instead of a throw; the null
    // callback filters nothing.
    Value value = Value::parse(text, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

std::string asString(const Value& value, std::string_view context)
{
    if (!value.is_string()) {
        typeError(context, "a string", value);
    }
    return value.get<std::string>();
}

bool asBool(const Value& value, std::string_view context)
{
    if (!value.is_boolean()) {
        typeError(context, "a Boolean", value);
    }
    return value.get<bool>();
}

// Unsigned is checked first because the library stores values above INT64_MAX only as unsigned;
// 18446744073709551615 is rejected rather than wrapped to -1.
std::int64_t asInt(const Value& value, std::string_view context)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto unsignedValue = value.get<std::uint64_t>();
            if (unsignedValue > static_cast<std::uint64_t>(INT64_MAX)) {
                typeError(context, "a signed 64-bit integer", value);
            }
            return static_cast<std::int64_t>(unsignedValue);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        // A float that holds a whole number in range (1.0, 2e3) is accepted as that integer.
        const double number = value.get<double>();
        // The bounds are -2^63 and 2^63 as doubles, the upper one exclusive because 2^63 does not
        // fit in int64; 1e19 or 3.5 falls through to the error, while a finite whole value between
        // them converts exactly.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2233720368547758e18
            && number < 9.2233720368547758e18) {
            return static_cast<std::int64_t>(number);
        }
    }
    // Strings, Booleans and non-whole floats all end here; a Boolean is never read as 0 or 1.
    typeError(context, "an integer", value);
}

double asDouble(const Value& value, std::string_view context)
{
    // is_number covers integers and floats, so 3 reads as 3.0; a Boolean fails this test.
    if (!value.is_number()) {
        typeError(context, "a number", value);
    }
    return value.get<double>();
}

const Value& requireObject(const Value& object, std::string_view key)
{
    const Value& value = member(object, key);
    if (!value.is_object()) {
        typeError(key, "an object", value);
    }
    return value;
}

const Value& requireArray(const Value& object, std::string_view key)
{
    const Value& value = member(object, key);
    if (!value.is_array()) {
        typeError(key, "an array", value);
    }
    return value;
}

// Each passes the key as the context, so a conversion error names the member that held the wrong
// type.
std::string requireString(const Value& object, std::string_view key) { return asString(member(object, key), key); }
bool requireBool(const Value& object, std::string_view key) { return asBool(member(object, key), key); }
std::int64_t requireInt(const Value& object, std::string_view key) { return asInt(member(object, key), key); }
double requireDouble(const Value& object, std::string_view key) { return asDouble(member(object, key), key); }

std::optional<std::string> optionalString(const Value& object, std::string_view key)
{
    const Value* value = optionalMember(object, key);
    // Only a present, non-null member is converted; a present member of another type still throws
    // through the as* call.
    return value ? std::optional<std::string>(asString(*value, key)) : std::nullopt;
}

std::optional<bool> optionalBool(const Value& object, std::string_view key)
{
    const Value* value = optionalMember(object, key);
    return value ? std::optional<bool>(asBool(*value, key)) : std::nullopt;
}

std::optional<std::int64_t> optionalInt(const Value& object, std::string_view key)
{
    const Value* value = optionalMember(object, key);
    return value ? std::optional<std::int64_t>(asInt(*value, key)) : std::nullopt;
}

std::optional<double> optionalDouble(const Value& object, std::string_view key)
{
    const Value* value = optionalMember(object, key);
    return value ? std::optional<double>(asDouble(*value, key)) : std::nullopt;
}

// Counts opening brackets outside strings and returns at the first one past the limit: with limit
// 1, [[1]] is true at the second "[", while ["[[["] stays at depth 1 because brackets inside the
// string are skipped.
bool nestingDepthExceeds(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash escapes exactly the next character, so an escaped quote does not end the
            // string and a doubled backslash is consumed as a pair.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if ((c == '[' || c == '{') && ++depth > limit) {
            return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

std::string prettyPrinted(const Value& value)
{
    // Indent of 2, ensure_ascii off so non-ASCII text stays UTF-8, and invalid UTF-8 in strings is
    // replaced with U+FFFD instead of throwing.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string compact(const Value& value)
{
    // An indent of -1 gives the single-line form; UTF-8 is handled as in prettyPrinted.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A null parent pointer is accepted, so calls can be chained as
// lenientMember(lenientObjectMember(root, "a"), "b"); unlike optionalMember, a member holding null
// is returned, not treated as absent.
const Value* lenientMember(const Value* object, std::string_view key)
{
    if (object == nullptr || !object->is_object()) {
        return nullptr;
    }
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

const Value* lenientObjectMember(const Value* object, std::string_view key)
{
    const auto* value = lenientMember(object, key);
    return value != nullptr && value->is_object() ? value : nullptr;
}

const std::string* lenientStringMember(const Value* object, std::string_view key)
{
    const auto* value = lenientMember(object, key);
    // The pointer refers into the object's own storage and stays valid only while that value lives
    // unchanged.
    return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

std::optional<std::string> lenientNonEmptyString(const Value& object, std::string_view key)
{
    const auto* text = lenientStringMember(&object, key);
    // The string is copied out, so the result outlives the object.
    return text == nullptr || text->empty() ? std::nullopt : std::optional<std::string>(*text);
}

std::optional<Value> tryParseObject(std::string_view text, int maxDepth)
{
    // Text that fails the depth check is never parsed; malformed text and valid non-objects such
    // as [1] both give nothing.
    if (nestingDepthExceeds(text, maxDepth)) {
        return std::nullopt;
    }
    auto value = tryParse(text);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    return value;
}

} // namespace vexo::json
