/*
 * Checks the raw-value mapping that a RawValueTable specialization gives an enum. Lookup must be
 * exact in both directions, with case and spaces significant. Cases must come back in table order.
 * JSON conversion must throw TypeError for an unknown string and for a value that is not a string.
 */
#include <gtest/gtest.h>

#include "VexoKit/Utilities/RawValueEnum.h"

namespace {
enum class Fruit { apple, darkCherry };
} // namespace

// Specializing this table is all the enum needs. The second string differs from its enumerator's
// name, so the rejection of "darkCherry" below shows that the table text is used, not the
// identifier.
template <>
struct RawValueTable<Fruit> {
    static constexpr std::pair<Fruit, std::string_view> entries[] = {{Fruit::apple, "apple"},
                                                                     {Fruit::darkCherry, "dark-cherry"}};
};

TEST(RawValueEnum, ExactRawValuesOrderAndJson)
{
    EXPECT_EQ(rawValue(Fruit::darkCherry), "dark-cherry");
    EXPECT_EQ(fromRawValue<Fruit>("dark-cherry"), Fruit::darkCherry);
    for (const char* wrong : {"Apple", " apple", "apple ", "darkCherry", ""}) {
        EXPECT_FALSE(fromRawValue<Fruit>(wrong).has_value()) << wrong;
    }
    EXPECT_EQ(allCases<Fruit>(), (std::vector<Fruit>{Fruit::apple, Fruit::darkCherry}));
    EXPECT_EQ(enumToJson(Fruit::apple), vexo::json::Value("apple"));
    EXPECT_EQ(enumFromJson<Fruit>(vexo::json::Value("apple")), Fruit::apple);
    EXPECT_THROW(enumFromJson<Fruit>(vexo::json::Value("pear")), vexo::json::TypeError);
    EXPECT_THROW(enumFromJson<Fruit>(vexo::json::Value(1)), vexo::json::TypeError);
}
