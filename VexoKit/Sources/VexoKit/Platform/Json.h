// Strict accessors over nlohmann::json: a value of the wrong JSON type is an error, never a conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vexo::json {

using Value = nlohmann::json;

// Thrown when a document does not have the expected shape; the text names the key and what was wrong.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses text as JSON; throws TypeError on malformed input.
Value parse(std::string_view text);
// Parses text as JSON; nothing on malformed input.
std::optional<Value> tryParse(std::string_view text);

// Required members: absent or of another type throws TypeError.
const Value& requireObject(const Value& object, std::string_view key);
const Value& requireArray(const Value& object, std::string_view key);
std::string requireString(const Value& object, std::string_view key);
bool requireBool(const Value& object, std::string_view key);
// Integers only: 1.5 or true is an error.
std::int64_t requireInt(const Value& object, std::string_view key);
// Any JSON number; a Boolean is an error.
double requireDouble(const Value& object, std::string_view key);

// Optional members: absent or null gives nothing; present with another type throws TypeError.
std::optional<std::string> optionalString(const Value& object, std::string_view key);
std::optional<bool> optionalBool(const Value& object, std::string_view key);
std::optional<std::int64_t> optionalInt(const Value& object, std::string_view key);
std::optional<double> optionalDouble(const Value& object, std::string_view key);

// Value-level conversions with the same strictness.
std::string asString(const Value& value, std::string_view context = "value");
bool asBool(const Value& value, std::string_view context = "value");
std::int64_t asInt(const Value& value, std::string_view context = "value");
double asDouble(const Value& value, std::string_view context = "value");

// Lenient reading of outside replies: a missing member, a member of another type or a non-object parent is
// absent (nullptr), never an error.
const Value* lenientMember(const Value* object, std::string_view key);
const Value* lenientObjectMember(const Value* object, std::string_view key);
const std::string* lenientStringMember(const Value* object, std::string_view key);
// A string member that is present and not empty.
std::optional<std::string> lenientNonEmptyString(const Value& object, std::string_view key);
// A reply document that is a JSON object nesting no deeper than `maxDepth`; nothing otherwise.
std::optional<Value> tryParseObject(std::string_view text, int maxDepth);

// Whether arrays and objects in the text nest deeper than `limit` (strings skipped). Parsing and printing
// recurse, so callers check untrusted documents first.
bool nestingDepthExceeds(std::string_view text, int limit);

// Pretty-printed with sorted keys (nlohmann keeps objects sorted), two-space indent, no trailing newline.
std::string prettyPrinted(const Value& value);
// One line, sorted keys.
std::string compact(const Value& value);

} // namespace vexo::json
