// The values a tool-calling agent exchanges with its client: JSON-like tool arguments, tool definitions,
// calls and results, the record of each executed step, and the messages of a conversation.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Json.h"

// A JSON value as tool arguments and schemas carry it; numbers are always doubles.
class AnySendableValue {
public:
    using Array = std::vector<AnySendableValue>;
    // Keys are unique; their order is not kept.
    using Object = std::map<std::string, AnySendableValue>;

    // Declaration order is the case order; the names are the keys of the keyed form ("bool" for boolean).
    enum class Kind : std::uint8_t { string, number, boolean, array, object, null };

    // null
    AnySendableValue() = default;

    static AnySendableValue string(std::string text);
    static AnySendableValue number(double value);
    static AnySendableValue boolean(bool value);
    static AnySendableValue array(Array elements);
    static AnySendableValue object(Object members);
    static AnySendableValue null() { return {}; }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    // The payload when the value is of that kind.
    const std::string* asString() const { return std::get_if<std::string>(&storage_); }
    const double* asNumber() const { return std::get_if<double>(&storage_); }
    const bool* asBoolean() const { return std::get_if<bool>(&storage_); }
    const Array* asArray() const { return std::get_if<Array>(&storage_); }
    const Object* asObject() const { return std::get_if<Object>(&storage_); }

    // Plain JSON; a whole number stays a floating-point JSON number.
    vexo::json::Value toFoundation() const;
    // Never fails: a string; a boolean or any number that is exactly 0 or 1 as a boolean; other numbers;
    // arrays and objects all the way down; anything else null.
    static AnySendableValue fromFoundation(const vexo::json::Value& value);

    // Strings themselves, "true"/"false", whole numbers without a point, others shortest round trip.
    std::optional<std::string> stringValue() const;
    // Booleans; a string is true for "true", "1" or "yes" in any letter case, false otherwise.
    std::optional<bool> boolValue() const;
    // Numbers truncated toward zero (none when not finite or out of range); strings of an optional sign
    // and digits only.
    std::optional<std::int64_t> intValue() const;

    // {"<case>": {"_0": payload}}, {"null": {}} for null; nested values in the same form.
    vexo::json::Value toKeyedJson() const;
    // Throws vexo::json::TypeError; keys other than the six case names are ignored.
    static AnySendableValue fromKeyedJson(const vexo::json::Value& value);

    // NaN is unequal to itself, 0 equals -0.
    friend bool operator==(const AnySendableValue& a, const AnySendableValue& b);

private:
    using Storage = std::variant<std::string, double, bool, Array, Object, std::monostate>;
    // Built in place: moving a whole variant in makes GCC see uninitialized members that are not.
    template <class T, class... Args>
    explicit AnySendableValue(std::in_place_type_t<T> type, Args&&... args) : storage_(type, std::forward<Args>(args)...)
    {
    }

    Storage storage_{std::monostate{}};
};

namespace AnySendableValues {

// The case name of the keyed form.
std::string_view caseName(AnySendableValue::Kind kind);
// Each member converted with toFoundation().
vexo::json::Value toFoundation(const AnySendableValue::Object& members);

} // namespace AnySendableValues

// A tool the model may call; its parameters are a JSON-schema object.
struct VexoAgentToolDefinition {
    std::string name;
    std::string description;
    AnySendableValue::Object parametersJSON;

    // {"type": "function", "function": {"name", "description", "parameters"}}, parameters always present.
    vexo::json::Value toOpenAIDictionary() const;

    friend bool operator==(const VexoAgentToolDefinition&, const VexoAgentToolDefinition&) = default;
};

// One call the model asked for.
struct VexoAgentToolCall {
    std::string id;
    std::string name;
    AnySendableValue::Object arguments;

    friend bool operator==(const VexoAgentToolCall&, const VexoAgentToolCall&) = default;
};

// What the client's executor reports for one call.
struct VexoAgentToolResult {
    bool ok = false;
    std::string output;
    // The tool stopped because a person has to act first.
    bool requiresHumanAction = false;

    friend bool operator==(const VexoAgentToolResult&, const VexoAgentToolResult&) = default;
};

// One executed tool step, as shown to the user and kept with the conversation.
struct VexoAgentStepRecord {
    // Upper-case UUID text.
    std::string id;
    std::string toolName;
    std::string summary;
    bool ok = false;
    vexo::Date timestamp;

    // Every member is required on decoding (vexo::json::TypeError otherwise); others are ignored.
    static VexoAgentStepRecord fromJson(const vexo::json::Value& object);
    vexo::json::Value toJson() const;

    friend bool operator==(const VexoAgentStepRecord&, const VexoAgentStepRecord&) = default;
};

struct VexoAgentChatMessage {
    enum class Role : std::uint8_t { user, assistant };

    // Upper-case UUID text.
    std::string id;
    Role role = Role::user;
    std::string text;
    std::vector<VexoAgentStepRecord> steps;
    // The text reports a failure rather than an answer.
    bool isError = false;
    vexo::Date timestamp;

    static std::string rawValue(Role role);
    // Exact text only.
    static std::optional<Role> roleFromRawValue(std::string_view raw);

    // Every member is required on decoding (vexo::json::TypeError otherwise); others are ignored.
    static VexoAgentChatMessage fromJson(const vexo::json::Value& object);
    vexo::json::Value toJson() const;

    friend bool operator==(const VexoAgentChatMessage&, const VexoAgentChatMessage&) = default;
};
