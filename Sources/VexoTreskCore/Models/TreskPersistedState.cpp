/*
 * Assembles and parses the whole state file and builds the first-run state. toJson and fromJson
 * delegate each record list to that record's own toJson or fromJson through two small templates,
 * and each text list to the JSON kit. The default favourites are built from the home folder and
 * the platform's user-folder lookups, and optional entries are added only when their folder is
 * found on disk.
 */
#include "VexoTreskCore/Models/TreskPersistedState.h"

#include <sys/stat.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UserFolders.h"
#include "VexoKit/Platform/Uuid.h"

namespace {

using vexo::json::Value;

// A plain existence test: links are followed, and a file counts as well as a folder.
bool exists(const std::string& path)
{
    struct stat info{};
    // stat returns 0 only on success, so any failure counts as absent, including a missing path or
    // a denied lookup.
    return ::stat(path.c_str(), &info) == 0;
}

template <typename Record>
Value arrayOf(const std::vector<Record>& records)
{
    Value array = Value::array();
    for (const auto& record : records) {
        array.push_back(record.toJson());
    }
    return array;
}

template <typename Record>
std::vector<Record> recordsFrom(const Value& object, const char* key)
{
    std::vector<Record> records;
    for (const Value& item : vexo::json::requireArray(object, key)) {
        // The first record that fails to parse throws, and the whole list is lost, with no partial
        // result kept.
        records.push_back(Record::fromJson(item));
    }
    return records;
}

std::vector<std::string> textsFrom(const Value& object, const char* key)
{
    std::vector<std::string> texts;
    for (const Value& item : vexo::json::requireArray(object, key)) {
        // Each item must be a string. The error names the list's key, not the item's position.
        texts.push_back(vexo::json::asString(item, key));
    }
    return texts;
}

} // namespace

TreskPersistedState TreskPersistedState::defaultState()
{
    // Aggregate order is settings, favorites, workspaces, shelfPaths, recentFolderPaths and
    // customTemplates, so the four braces are the empty workspace, shelf, recent and template
    // lists.
    return TreskPersistedState{TreskSettings{}, defaultFavorites(), {}, {}, {}, {}};
}

std::vector<FavoritePlace> TreskPersistedState::defaultFavorites()
{
    using vexo::userfolders::UserFolder;
    const std::string home = vexo::paths::homeDirectory();
    // Each favourite gets a fresh UUID, so two calls never produce equal lists.
    std::vector<FavoritePlace> favorites = {
        {vexo::uuid::make(), "Home", home, "house.fill"},
        {vexo::uuid::make(), "Desktop", vexo::userfolders::path(UserFolder::desktop, "Desktop"),
         "menubar.dock.rectangle"},
        {vexo::uuid::make(), "Downloads", vexo::userfolders::path(UserFolder::downloads, "Downloads"),
         "arrow.down.circle.fill"},
        {vexo::uuid::make(), "Documents", vexo::userfolders::path(UserFolder::documents, "Documents"), "doc.fill"},
        {vexo::uuid::make(), "Applications", "/Applications", "app.badge.fill"},
    };
    // The break keeps only the first folder found. With both ~/develop and ~/Developer present,
    // only ~/develop is added.
    for (const char* name : {"develop", "Developer", "Projects"}) {
        const std::string path = vexo::paths::join(home, name);
        if (exists(path)) {
            // The entry's name is the folder's own last component, for example "Developer".
            favorites.emplace_back(vexo::uuid::make(), vexo::pathtext::lastPathComponent(path), path, "hammer.fill");
            break;
        }
    }
    const std::string userApplications = vexo::paths::join(home, "Applications");
    // ~/Applications gets its own entry, separate from the system-wide /Applications above, and is
    // named "~/Applications" so the two can be told apart.
    if (exists(userApplications)) {
        favorites.emplace_back(vexo::uuid::make(), "~/Applications", userApplications,
                               "sparkles.rectangle.stack.fill");
    }
    return favorites;
}

Value TreskPersistedState::toJson() const
{
    return Value{{"settings", settings.toJson()},
                 {"favorites", arrayOf(favorites)},
                 {"workspaces", arrayOf(workspaces)},
                 {"shelfPaths", shelfPaths},
                 {"recentFolderPaths", recentFolderPaths},
                 {"customTemplates", arrayOf(customTemplates)}};
}

TreskPersistedState TreskPersistedState::fromJson(const Value& value)
{
    if (!value.is_object()) {
        throw vexo::json::TypeError(std::string("state: expected an object, found ") + value.type_name());
    }
    // Each member is read from its own key. Apart from the settings members, no key has a default,
    // so a state file missing any list fails as a whole.
    return TreskPersistedState{TreskSettings::fromJson(vexo::json::requireObject(value, "settings")),
                               recordsFrom<FavoritePlace>(value, "favorites"),
                               recordsFrom<SavedWorkspace>(value, "workspaces"),
                               textsFrom(value, "shelfPaths"),
                               textsFrom(value, "recentFolderPaths"),
                               recordsFrom<FileTemplate>(value, "customTemplates")};
}
