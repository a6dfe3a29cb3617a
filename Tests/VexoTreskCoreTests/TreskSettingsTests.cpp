/*
 * Tests TreskSettings' JSON form: toJson writes every key, and fromJson gives missing or null keys
 * their defaults. fromJson throws vexo::json::TypeError for a present value of the wrong type or
 * an unknown enum name. language is the exception: it never throws and falls back to the system
 * language. The fixture pins the current language to tr because a default TreskSettings takes its
 * language from the kit's current language when it is made.
 */
#include "VexoTreskCore/Models/TreskSettings.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"

namespace {

using vexo::json::Value;

// The default language is whatever the kit answers when the default is taken; each test fixes it.
class TreskSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { VexoLanguages::setCurrent(VexoLanguage::tr); }
    void TearDown() override { VexoLanguages::setFollowSystem(); }
};

// Parses the text and passes the value to fromJson, so each case can be written as file text.
TreskSettings decode(const std::string& text) { return TreskSettings::fromJson(vexo::json::parse(text)); }

TEST_F(TreskSettingsTest, DefaultValueEncodesEveryKeyWithItsDefault)
{
    const Value expected = vexo::json::parse(R"({
        "askOnConflict": true, "autoCalculateFolderSizes": false, "browseArchivesAsFolders": true,
        "columns": {"showDateCreated": false, "showDateModified": true, "showExtension": false,
                    "showPosix": true, "showSize": true, "showType": true},
        "compactRowDensity": false, "confirmBeforeDelete": true, "conflictPolicy": "keepBoth",
        "defaultGroupBy": "none", "defaultLayout": "dualHorizontal", "defaultViewMode": "grid",
        "enterKeyBehavior": "commanderOpen", "foldersAlwaysFirst": true, "gridIconSize": 80.0,
        "hideDockIcon": false, "language": "tr", "showFileExtensions": true, "showGitBadges": true,
        "showHiddenFiles": false, "showInspectorByDefault": true, "showItemCheckboxes": false,
        "showRelativeSizeBars": true, "startInMenuBarOnly": false, "treatPackagesAsFolders": false})");
    // The expected keys are listed alphabetically; language is "tr" only because of the fixture.
    EXPECT_EQ(TreskSettings{}.toJson(), expected);
    // is_number_float checks that the icon size is written as a floating value rather than as an
    // integer.
    EXPECT_TRUE(TreskSettings{}.toJson()["gridIconSize"].is_number_float());
}

TEST_F(TreskSettingsTest, DefaultLanguageIsTakenWhenTheDefaultIsMade)
{
    EXPECT_EQ(TreskSettings{}.language, VexoLanguage::tr);
    EXPECT_EQ(decode("{}").language, VexoLanguage::tr);
    // After switching to de, both a new value and a decode of {} take de, so the default is read
    // each time a value is made, not fixed once.
    VexoLanguages::setCurrent(VexoLanguage::de);
    EXPECT_EQ(TreskSettings{}.language, VexoLanguage::de);
    EXPECT_EQ(decode("{}"), TreskSettings{});
}

TEST_F(TreskSettingsTest, MissingAndNullKeysTakeTheirDefaults)
{
    EXPECT_EQ(decode("{}"), TreskSettings{});

    TreskSettings onlyIconSize;
    onlyIconSize.gridIconSize = 96.0;
    // The integer 96 is accepted for the double gridIconSize, and every other member keeps its
    // default.
    EXPECT_EQ(decode(R"({"gridIconSize": 96})"), onlyIconSize);

    // Every member is set to null, plus an unknown key holding an array; all of them end up at
    // their defaults.
    const char* allNull = R"({"language": null, "defaultLayout": null, "defaultViewMode": null,
        "showHiddenFiles": null, "showFileExtensions": null, "foldersAlwaysFirst": null,
        "showRelativeSizeBars": null, "showGitBadges": null, "autoCalculateFolderSizes": null,
        "browseArchivesAsFolders": null, "treatPackagesAsFolders": null, "enterKeyBehavior": null,
        "conflictPolicy": null, "askOnConflict": null, "confirmBeforeDelete": null, "hideDockIcon": null,
        "startInMenuBarOnly": null, "showInspectorByDefault": null, "gridIconSize": null,
        "showItemCheckboxes": null, "defaultGroupBy": null, "compactRowDensity": null, "columns": null,
        "somethingElse": [1, 2]})";
    EXPECT_EQ(decode(allNull), TreskSettings{});
}

TEST_F(TreskSettingsTest, PresentValuesMustHaveTheMembersType)
{
    const struct Case {
        const char* json;
        bool decodes;
    } cases[] = {
        {R"({"showHiddenFiles": true})", true},
        {R"({"showHiddenFiles": 1})", false},
        {R"({"showHiddenFiles": "true"})", false},
        {R"({"defaultLayout": "quad"})", true},
        {R"({"defaultLayout": "Quad"})", false},
        {R"({"defaultLayout": " quad"})", false},
        {R"({"defaultLayout": 3})", false},
        {R"({"conflictPolicy": "overwriteIfNewer"})", true},
        {R"({"conflictPolicy": "replace"})", false},
        {R"({"enterKeyBehavior": "classicMacRename"})", true},
        {R"({"defaultGroupBy": "gitStatus"})", true},
        {R"({"defaultViewMode": "table"})", false},
        {R"({"gridIconSize": 68.5})", true},
        {R"({"gridIconSize": "80"})", false},
        {R"({"gridIconSize": true})", false},
        {R"({"columns": {"showDateModified": false, "showDateCreated": true, "showType": false,
                         "showSize": false, "showExtension": true, "showPosix": false}})", true},
        {R"({"columns": {"showDateModified": false}})", false},
        {R"({"columns": {"showDateModified": true, "showDateCreated": false, "showType": true,
                         "showSize": true, "showExtension": null, "showPosix": true}})", false},
        {R"({"columns": {"showDateModified": 1, "showDateCreated": false, "showType": true,
                         "showSize": true, "showExtension": false, "showPosix": true}})", false},
        {R"({"columns": []})", false},
        {"[]", false},
    };
    for (const auto& c : cases) {
        if (c.decodes) {
            EXPECT_NO_THROW(decode(c.json)) << c.json;
        } else {
            EXPECT_THROW(decode(c.json), vexo::json::TypeError) << c.json;
        }
    }
    EXPECT_EQ(decode(R"({"defaultLayout": "quad"})").defaultLayout, PaneLayoutMode::quad);
    EXPECT_EQ(decode(R"({"gridIconSize": 68.5})").gridIconSize, 68.5);
    // The initializer order is showDateModified, showDateCreated, showType, showSize,
    // showExtension, showPosix, so null columns give exactly the defaults listed in the first
    // test.
    EXPECT_EQ(decode(R"({"columns": null})").columns, (ExplorerColumnVisibility{true, false, true, true, false, true}));
}

TEST_F(TreskSettingsTest, LanguageNeverFailsToDecode)
{
    // Anything that names no known language gives the system-resolved language instead of
    // throwing: a number, an empty string, "system" in any case, an unknown tag or an object.
    const VexoLanguage system = VexoLanguages::systemResolved();
    const struct Case {
        const char* json;
        VexoLanguage expected;
    } cases[] = {
        {R"({"language": 5})", system},
        {R"({"language": ""})", system},
        {R"({"language": "system"})", system},
        {R"({"language": "SYSTEM"})", system},
        {R"({"language": "xx-unknown"})", system},
        {R"({"language": {"tag": "tr"}})", system},
        {R"({"language": "tr"})", VexoLanguage::tr},
        {R"({"language": "pt-BR"})", VexoLanguage::ptBR},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.json).language, c.expected) << c.json;
    }
}

TEST_F(TreskSettingsTest, RoundTripsExactlyThroughTheFileText)
{
    // 0.1 + 0.2 has no short decimal form, so it checks that a double survives pretty printing and
    // parsing exactly.
    const TreskSettings changed{VexoLanguage::zhHant,
                                PaneLayoutMode::quad,
                                ViewDisplayMode::columns,
                                true,
                                false,
                                false,
                                false,
                                false,
                                true,
                                false,
                                true,
                                EnterKeyBehavior::classicMacRename,
                                ConflictPolicy::skip,
                                false,
                                false,
                                true,
                                true,
                                false,
                                0.1 + 0.2,
                                true,
                                ExplorerGroupBy::sizeBucket,
                                true,
                                ExplorerColumnVisibility{false, true, false, false, true, false}};
    for (const TreskSettings& settings : {TreskSettings{}, changed}) {
        EXPECT_EQ(decode(vexo::json::prettyPrinted(settings.toJson())), settings);
    }
}

} // namespace
