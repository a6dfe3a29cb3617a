#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "VexoKit/Cloud/VexoAgentTypes.h"
#include "VexoKit/Platform/Uuid.h"

namespace json = vexo::json;
using Value = AnySendableValue;
using Kind = AnySendableValue::Kind;

TEST(AnySendableValue, FromParsedJsonKeepsThePlatformsOrderOfTests)
{
    const auto document = json::parse(
        R"({"t":true,"one":1,"zero":0,"oneF":1.0,"zeroF":0.0,"two":2,"half":2.5,"nil":null,"s":"1",
            "nested":{"list":[1,[2,{"k":"v"}],null]},"big":9007199254740993,"huge":18446744073709551615})");
    const auto value = Value::fromFoundation(document);
    ASSERT_EQ(value.kind(), Kind::object);
    const auto& members = *value.asObject();
    EXPECT_EQ(members.at("t"), Value::boolean(true));
    EXPECT_EQ(members.at("one"), Value::boolean(true));
    EXPECT_EQ(members.at("zero"), Value::boolean(false));
    EXPECT_EQ(members.at("oneF"), Value::boolean(true));
    EXPECT_EQ(members.at("zeroF"), Value::boolean(false));
    EXPECT_EQ(members.at("two"), Value::number(2.0));
    EXPECT_EQ(members.at("half"), Value::number(2.5));
    EXPECT_EQ(members.at("nil"), Value::null());
    EXPECT_EQ(members.at("s"), Value::string("1"));
    EXPECT_EQ(members.at("nested"),
              Value::object({{"list", Value::array({Value::boolean(true),
                                                    Value::array({Value::number(2),
                                                                  Value::object({{"k", Value::string("v")}})}),
                                                    Value::null()})}}));
    // Beyond 2^53 the nearest double, not the integer.
    EXPECT_EQ(members.at("big"), Value::number(9007199254740992.0));
    EXPECT_EQ(members.at("huge"), Value::number(18446744073709551616.0));

    // Whole numbers go out as floating-point JSON numbers.
    const auto out = Value::object({{"n", Value::number(3.0)}, {"a", Value::array({Value::null()})}}).toFoundation();
    EXPECT_TRUE(out.at("n").is_number_float());
    EXPECT_TRUE(out.at("a").at(0).is_null());
    EXPECT_EQ(Value::fromFoundation(out.at("a")), Value::array({Value::null()}));
}

TEST(AnySendableValue, EqualityFollowsFloatingPointRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(Value::number(nan), Value::number(nan));
    EXPECT_EQ(Value::number(0.0), Value::number(-0.0));
    EXPECT_NE(Value::number(1), Value::boolean(true));
    EXPECT_NE(Value::string("1"), Value::number(1));
    EXPECT_EQ(Value::object({{"a", Value::number(1)}, {"b", Value::null()}}),
              Value::object({{"b", Value::null()}, {"a", Value::number(1)}}));
    EXPECT_NE(Value::array({Value::number(1), Value::number(2)}), Value::array({Value::number(2), Value::number(1)}));
}

TEST(AnySendableValue, Accessors)
{
    struct Case {
        Value value;
        std::optional<std::string> string;
        std::optional<bool> boolean;
        std::optional<std::int64_t> integer;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {Value::number(3.0), "3", std::nullopt, 3},
        {Value::number(-0.0), "0", std::nullopt, 0},
        {Value::number(2.5), "2.5", std::nullopt, 2},
        {Value::number(-3.7), "-3.7", std::nullopt, -3},
        {Value::number(0.1), "0.1", std::nullopt, 0},
        {Value::number(1), "1", std::nullopt, 1},
        {Value::number(1e20), "1e+20", std::nullopt, std::nullopt},
        {Value::number(9223372036854775807.0), "9223372036854775808", std::nullopt, std::nullopt},
        {Value::number(-9223372036854775808.0), "-9223372036854775808", std::nullopt,
         std::numeric_limits<std::int64_t>::min()},
        {Value::number(inf), "inf", std::nullopt, std::nullopt},
        {Value::boolean(false), "false", false, std::nullopt},
        {Value::boolean(true), "true", true, std::nullopt},
        {Value::string("YES"), "YES", true, std::nullopt},
        {Value::string("Yes"), "Yes", true, std::nullopt},
        {Value::string("TRUE"), "TRUE", true, std::nullopt},
        {Value::string("1"), "1", true, 1},
        {Value::string("no"), "no", false, std::nullopt},
        {Value::string("on"), "on", false, std::nullopt},
        {Value::string("0"), "0", false, 0},
        {Value::string(""), "", false, std::nullopt},
        {Value::string(" true"), " true", false, std::nullopt},
        {Value::string("+42"), "+42", false, 42},
        {Value::string("-42"), "-42", false, -42},
        {Value::string("42 "), "42 ", false, std::nullopt},
        {Value::string("4.0"), "4.0", false, std::nullopt},
        {Value::string("+-4"), "+-4", false, std::nullopt},
        {Value::string("-"), "-", false, std::nullopt},
        {Value::string("9223372036854775807"), "9223372036854775807", false, std::numeric_limits<std::int64_t>::max()},
        {Value::string("9223372036854775808"), "9223372036854775808", false, std::nullopt},
        {Value::array({}), std::nullopt, std::nullopt, std::nullopt},
        {Value::object({}), std::nullopt, std::nullopt, std::nullopt},
        {Value::null(), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string label = c.value.toKeyedJson().dump();
        EXPECT_EQ(c.value.stringValue(), c.string) << label;
        EXPECT_EQ(c.value.boolValue(), c.boolean) << label;
        EXPECT_EQ(c.value.intValue(), c.integer) << label;
    }
}

TEST(AnySendableValue, KeyedForm)
{
    EXPECT_EQ(Value::null().toKeyedJson(), json::parse(R"({"null":{}})"));
    EXPECT_EQ(Value::boolean(true).toKeyedJson(), json::parse(R"({"bool":{"_0":true}})"));
    const auto nested = Value::object({{"list", Value::array({Value::string("x"), Value::number(2.5), Value::null()})},
                                       {"flag", Value::boolean(false)}});
    EXPECT_EQ(nested.toKeyedJson(),
              json::parse(R"({"object":{"_0":{"flag":{"bool":{"_0":false}},"list":{"array":{"_0":[
                  {"string":{"_0":"x"}},{"number":{"_0":2.5}},{"null":{}}]}}}}})"));
    EXPECT_EQ(Value::fromKeyedJson(nested.toKeyedJson()), nested);

    // Other keys are ignored; null's content too.
    EXPECT_EQ(Value::fromKeyedJson(json::parse(R"({"string":{"_0":"s"},"extra":1})")), Value::string("s"));
    EXPECT_EQ(Value::fromKeyedJson(json::parse(R"({"null":{"_0":5}})")), Value::null());
    EXPECT_EQ(Value::fromKeyedJson(json::parse(R"({"number":{"_0":3}})")), Value::number(3));

    for (const char* text : {R"({"string":{"_0":"s"},"number":{"_0":1}})", R"({"other":1})", "{}"}) {
        try {
            Value::fromKeyedJson(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const json::TypeError& error) {
            EXPECT_STREQ(error.what(), "Invalid number of keys found, expected one.") << text;
        }
    }
    for (const char* text : {R"("bare")", R"({"string":{}})", R"({"string":{"_0":1}})", R"({"number":{"_0":true}})",
                             R"({"bool":{"_0":1}})", R"({"array":{"_0":[1]}})", R"({"object":{"_0":[]}})",
                             R"({"null":null})"}) {
        EXPECT_THROW(Value::fromKeyedJson(json::parse(text)), json::TypeError) << text;
    }
}

TEST(VexoAgentToolDefinition, OpenAIDictionary)
{
    const VexoAgentToolDefinition empty{"list", "Lists a folder.", {}};
    EXPECT_EQ(empty.toOpenAIDictionary(),
              json::parse(R"({"type":"function","function":{"name":"list","description":"Lists a folder.",
                              "parameters":{}}})"));
    const VexoAgentToolDefinition open{
        "open", "Opens.",
        {{"type", Value::string("object")},
         {"required", Value::array({Value::string("path")})},
         {"properties", Value::object({{"path", Value::object({{"type", Value::string("string")}})}})}}};
    const auto parameters = open.toOpenAIDictionary().at("function").at("parameters");
    EXPECT_EQ(parameters,
              json::parse(R"({"type":"object","required":["path"],"properties":{"path":{"type":"string"}}})"));
}

TEST(VexoAgentChatMessage, RecordsRoundTripStrictly)
{
    const VexoAgentStepRecord step{vexo::uuid::make(), "open", "open(path=/tmp)", true, vexo::Date{787654321.123456}};
    VexoAgentChatMessage message{vexo::uuid::make(), VexoAgentChatMessage::Role::assistant, "Opened.", {step, step},
                                 false, vexo::Date{787654322.987654321}};
    const auto decoded = VexoAgentChatMessage::fromJson(json::parse(message.toJson().dump()));
    EXPECT_EQ(decoded, message);
    EXPECT_EQ(message.toJson().at("role"), "assistant");

    // Identity and time count in equality.
    auto later = step;
    later.timestamp = step.timestamp.addingSeconds(0.001);
    EXPECT_NE(later, step);
    auto copy = message;
    copy.id = vexo::uuid::make();
    EXPECT_NE(copy, message);

    // A lower-case identifier is read as the same identifier.
    auto lower = message.toJson();
    std::string id = message.id;
    for (char& c : id) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    lower["id"] = id;
    lower["unknown"] = 1;
    EXPECT_EQ(VexoAgentChatMessage::fromJson(lower).id, message.id);

    const auto broken = [&](auto edit) {
        auto object = message.toJson();
        edit(object);
        return object;
    };
    const json::Value failing[] = {
        broken([](json::Value& o) { o.erase("steps"); }),
        broken([](json::Value& o) { o.erase("timestamp"); }),
        broken([](json::Value& o) { o["role"] = "system"; }),
        broken([](json::Value& o) { o["id"] = "not-a-uuid"; }),
        broken([](json::Value& o) { o["isError"] = 0; }),
        broken([](json::Value& o) { o["timestamp"] = "2024-01-01"; }),
        broken([](json::Value& o) { o["steps"][0].erase("summary"); }),
        broken([](json::Value& o) { o["steps"][1]["ok"] = "true"; }),
    };
    for (const auto& object : failing) {
        EXPECT_THROW(VexoAgentChatMessage::fromJson(object), json::TypeError) << object.dump();
    }
}
