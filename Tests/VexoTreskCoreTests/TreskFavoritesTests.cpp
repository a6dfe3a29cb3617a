/*
 * Checks the stored models for favorites: built-in file templates, favorite places and saved
 * workspaces, each with a toJson and fromJson pair. The tests compare the built-in templates field
 * by field. They check that decoding throws TypeError for any record with a missing, null or
 * mistyped key. They also round-trip values through JSON text. Identities must be UUIDs in either
 * letter case, and workspace dates count seconds from the start of 2001.
 */
#include "VexoTreskCore/Models/TreskFavorites.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

using vexo::json::Value;

// An upper-case identity shared by the records below.
constexpr const char* kUuid = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// The id doubles as the file extension. Every content is checked by length and a few in full.
// builtInTemplates must hand back the same object on each call.
TEST(TreskFavoritesTest, BuiltInTemplatesAreTheTenRecipesInOrder)
{
    const auto& templates = FileTemplate::builtInTemplates();
    const struct Case {
        const char* id;
        const char* name;
        const char* defaultFilename;
        std::size_t contentLength;
        const char* symbolName;
    } cases[] = {
        {"txt", "Plain Text", "untitled.txt", 0, "doc.text"},
        {"md", "Markdown", "README.md", 9, "doc.richtext"},
        {"json", "JSON", "data.json", 7, "curlybraces"},
        {"yaml", "YAML", "config.yaml", 27, "list.bullet.indent"},
        {"swift", "Swift Source", "NewFile.swift", 19, "swift"},
        {"ts", "TypeScript", "index.ts", 11, "chevron.left.forwardslash.chevron.right"},
        {"py", "Python Script", "script.py", 92, "terminal"},
        {"sh", "Shell Script", "run.sh", 39, "apple.terminal"},
        {"env", "Environment (.env)", ".env", 14, "key"},
        {"html", "HTML5 Page", "index.html", 122, "globe"},
    };
    ASSERT_EQ(templates.size(), std::size(cases));
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const auto& t = templates[i];
        EXPECT_EQ(t.id(), cases[i].id);
        EXPECT_EQ(t.fileExtension(), cases[i].id);
        EXPECT_EQ(t.name(), cases[i].name);
        EXPECT_EQ(t.defaultFilename(), cases[i].defaultFilename);
        // The lengths are in bytes of the template text, so editing a built-in template means
        // updating its number here.
        EXPECT_EQ(t.content().size(), cases[i].contentLength) << t.id();
        EXPECT_EQ(t.symbolName(), cases[i].symbolName);
    }
    EXPECT_EQ(templates[1].content(), "# Title\n\n");
    EXPECT_TRUE(templates[6].content().ends_with("\n\nif __name__ == \"__main__\":\n    main()\n"));
    EXPECT_TRUE(templates[9].content().starts_with("<!doctype html>\n<html lang=\"en\">\n"));
    EXPECT_EQ(&FileTemplate::builtInTemplates(), &templates);
}

TEST(TreskFavoritesTest, FavoriteJsonFormAndIdentity)
{
    const FavoritePlace place(kUuid, "Work", "/home/u/Work", "folder");
    EXPECT_EQ(place.toJson(), vexo::json::parse(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
        "name": "Work", "path": "/home/u/Work", "symbolName": "folder"})"));
    EXPECT_EQ(place.url(), "/home/u/Work");
    // A round trip through JSON must give back an equal place.
    EXPECT_EQ(FavoritePlace::fromJson(place.toJson()), place);

    // Either letter case names the same identity; the file always gets upper case.
    const auto lower = FavoritePlace::fromJson(vexo::json::parse(R"({"id": "e621e1f8-c36c-495a-93fc-0c247a3e6e5f",
        "name": "Work", "path": "/home/u/Work", "symbolName": "folder", "extra": 1})"));
    EXPECT_EQ(lower, place);
    EXPECT_EQ(FavoritePlace("e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "Work", "/home/u/Work", "folder"), place);
    // The constructor rejects a non-UUID identity with invalid_argument, while fromJson reports
    // bad records as TypeError.
    EXPECT_THROW(FavoritePlace("not-a-uuid", "Work", "/w", "folder"), std::invalid_argument);
}

// Every decoder needs all of its keys, each with the right JSON type. Anything else throws
// TypeError rather than filling in defaults.
TEST(TreskFavoritesTest, RecordsRequireEveryKeyWithItsType)
{
    const struct Case {
        const char* json;
        bool decodes;
    } favorites[] = {
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "a", "path": "/a", "symbolName": "s"})", true},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "a", "path": "/a"})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "a", "path": null, "symbolName": "s"})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC", "name": "a", "path": "/a", "symbolName": "s"})", false},
        {R"({"id": 7, "name": "a", "path": "/a", "symbolName": "s"})", false},
        {R"(["E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "a", "/a", "s"])", false},
    };
    for (const auto& c : favorites) {
        if (c.decodes) {
            EXPECT_NO_THROW(FavoritePlace::fromJson(vexo::json::parse(c.json))) << c.json;
        } else {
            EXPECT_THROW(FavoritePlace::fromJson(vexo::json::parse(c.json)), vexo::json::TypeError) << c.json;
        }
    }

    const Case templates[] = {
        // A custom template may reuse a built-in identity.
        {R"({"id": "md", "name": "My Notes", "defaultFilename": "notes.md", "fileExtension": "md",
             "content": "# Notes\n", "symbolName": "doc"})", true},
        {R"({"id": "md", "name": "My Notes", "defaultFilename": "notes.md", "fileExtension": "md",
             "symbolName": "doc"})", false},
        {R"({"id": "md", "name": "My Notes", "defaultFilename": "notes.md", "fileExtension": "md",
             "content": 3, "symbolName": "doc"})", false},
    };
    for (const auto& c : templates) {
        if (c.decodes) {
            EXPECT_NO_THROW(FileTemplate::fromJson(vexo::json::parse(c.json))) << c.json;
        } else {
            EXPECT_THROW(FileTemplate::fromJson(vexo::json::parse(c.json)), vexo::json::TypeError) << c.json;
        }
    }

    // layoutMode must match the case of a known mode, so "Quad" fails. panePaths must be an array
    // of string arrays, and createdAt a number, whole or fractional.
    const Case workspaces[] = {
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": [], "createdAt": 0})", true},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": [[], ["/a", "/b"]], "createdAt": 1.5})", true},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "Quad",
             "panePaths": [], "createdAt": 0})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": ["/a"], "createdAt": 0})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": [[1]], "createdAt": 0})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": [], "createdAt": "2001-01-01T00:00:00Z"})", false},
        {R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w", "layoutMode": "quad",
             "panePaths": []})", false},
    };
    for (const auto& c : workspaces) {
        if (c.decodes) {
            EXPECT_NO_THROW(SavedWorkspace::fromJson(vexo::json::parse(c.json))) << c.json;
        } else {
            EXPECT_THROW(SavedWorkspace::fromJson(vexo::json::parse(c.json)), vexo::json::TypeError) << c.json;
        }
    }
}

TEST(TreskFavoritesTest, WorkspaceDatesAreSecondsSince2001)
{
    const auto at = [](const char* createdAt) {
        return SavedWorkspace::fromJson(vexo::json::parse(
                   std::string(R"({"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "name": "w",
                   "layoutMode": "single", "panePaths": [[]], "createdAt": )")
                   + createdAt + "}"))
            .createdAt();
    };
    // createdAt 0 is the start of 2001, which is 978307200 seconds after the Unix epoch.
    EXPECT_EQ(at("0"), vexo::Date{0.0});
    EXPECT_EQ(at("0").unixSeconds(), 978307200.0);
    EXPECT_EQ(at("1.5"), vexo::Date{1.5});

    // A non-ASCII name, a path with a space and an empty pane must all survive the trip through
    // pretty-printed JSON.
    const SavedWorkspace workspace(kUuid, "Release ✓", PaneLayoutMode::dualVertical,
                                   {{"/home/u/a b", "/home/u/ü"}, {}}, vexo::Date{795000000.123456789});
    const Value json = workspace.toJson();
    // The date is written as the same plain number of seconds it was built from.
    EXPECT_EQ(json["createdAt"], Value(795000000.123456789));
    // The layout mode is written by its name.
    EXPECT_EQ(json["layoutMode"], "dualVertical");
    EXPECT_EQ(SavedWorkspace::fromJson(vexo::json::parse(vexo::json::prettyPrinted(json))), workspace);
}

} // namespace
