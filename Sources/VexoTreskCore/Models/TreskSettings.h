// The user's preferences as one value record, with a default for every key and its JSON form in the state file.
#pragma once

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Platform/Json.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/OperationsModels.h"

// The optional columns of the details table; the name column is always shown.
struct ExplorerColumnVisibility {
    bool showDateModified = true;
    bool showDateCreated = false;
    bool showType = true;
    bool showSize = true;
    bool showExtension = false;
    bool showPosix = true;

    // All six keys, always.
    vexo::json::Value toJson() const;
    // All six keys are required as true or false (no per-key defaults here); others are ignored.
    // Throws vexo::json::TypeError.
    static ExplorerColumnVisibility fromJson(const vexo::json::Value& value);

    friend bool operator==(const ExplorerColumnVisibility&, const ExplorerColumnVisibility&) = default;
};

// An aggregate in member order: brace initialisation with every member is the memberwise constructor, and
// `TreskSettings{}` is the default value.
struct TreskSettings {
    // Read each time a default is made, so it follows the kit's stored choice or the system's languages.
    VexoLanguage language = VexoLanguages::current();
    PaneLayoutMode defaultLayout = PaneLayoutMode::dualHorizontal;
    ViewDisplayMode defaultViewMode = ViewDisplayMode::grid;
    bool showHiddenFiles = false;
    bool showFileExtensions = true;
    bool foldersAlwaysFirst = true;
    bool showRelativeSizeBars = true;
    bool showGitBadges = true;
    bool autoCalculateFolderSizes = false;
    bool browseArchivesAsFolders = true;
    bool treatPackagesAsFolders = false;
    EnterKeyBehavior enterKeyBehavior = EnterKeyBehavior::commanderOpen;
    ConflictPolicy conflictPolicy = ConflictPolicy::keepBoth;
    bool askOnConflict = true;
    bool confirmBeforeDelete = true;
    bool hideDockIcon = false;
    bool startInMenuBarOnly = false;
    bool showInspectorByDefault = true;
    double gridIconSize = 80.0; // points
    bool showItemCheckboxes = false;
    ExplorerGroupBy defaultGroupBy = ExplorerGroupBy::none;
    bool compactRowDensity = false;
    ExplorerColumnVisibility columns;

    // All 23 keys, defaults included; `language` as its tag.
    vexo::json::Value toJson() const;
    // A missing or null key takes its default; a present value of the wrong type, an enumeration text that
    // is no raw value or an incomplete "columns" object throws vexo::json::TypeError. "language" never
    // fails: whatever it holds resolves to a language. Keys not named here are ignored.
    static TreskSettings fromJson(const vexo::json::Value& value);

    friend bool operator==(const TreskSettings&, const TreskSettings&) = default;
};
