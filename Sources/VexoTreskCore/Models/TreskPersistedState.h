// The content of the state file: settings, favourites, workspaces, shelf, recent folders and custom
// templates, with the file's JSON form and the default favourites.
#pragma once

#include <string>
#include <vector>

#include "VexoKit/Platform/Json.h"
#include "VexoTreskCore/Models/TreskFavorites.h"
#include "VexoTreskCore/Models/TreskSettings.h"

struct TreskPersistedState {
    TreskSettings settings;
    std::vector<FavoritePlace> favorites;
    std::vector<SavedWorkspace> workspaces;   // newest first
    std::vector<std::string> shelfPaths;       // in shelf order
    std::vector<std::string> recentFolderPaths; // newest first
    std::vector<FileTemplate> customTemplates;

    // Default settings (language as the kit answers now), defaultFavorites() and four empty lists.
    static TreskPersistedState defaultState();

    // Home, Desktop, Downloads, Documents and Applications, then the first of ~/develop, ~/Developer and
    // ~/Projects that exists, then ~/Applications when it exists; each with a fresh UUID on every call.
    static std::vector<FavoritePlace> defaultFavorites();

    // All six keys; every object's keys sorted when printed.
    vexo::json::Value toJson() const;
    // Every top-level key is required (null counts as missing) and so is every key of the favourite,
    // workspace and template objects; only the settings' members may be missing. Throws
    // vexo::json::TypeError.
    static TreskPersistedState fromJson(const vexo::json::Value& value);

    friend bool operator==(const TreskPersistedState&, const TreskPersistedState&) = default;
};
