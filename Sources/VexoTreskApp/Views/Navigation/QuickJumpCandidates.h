// The quick jump palette's list: the fixed places, favourites, volumes and recent folders of the model, cut,
// completed as a path or filtered by the typed query. Pure functions of values, so they run without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"
#include "VexoTreskCore/Models/TreskFavorites.h"
#include "VexoTreskCore/Models/VirtualLocation.h"

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

// One row of the palette.
struct QuickJumpTarget {
    std::string id;
    std::string title;
    std::string subtitle;
    std::string symbol;
    std::string badge;
    VirtualLocation location;

    friend bool operator==(const QuickJumpTarget&, const QuickJumpTarget&) = default;
};

// What the palette's field holds; every showing of the palette starts with an empty one.
struct QuickJumpDraft {
    std::string query;
};

// The model's values the list is built from.
struct QuickJumpSources {
    VexoLanguage language = VexoLanguage::en;
    std::vector<FavoritePlace> favorites;
    std::vector<MountedVolumeInfo> volumes;
    std::vector<std::string> recentFolderPaths;
    std::int64_t trashItemCount = 0;
    std::string trashPath;
    std::string homePath;

    static QuickJumpSources of(const vexo::viewmodel::TreskStudioViewModel& model);
};

// Every occurrence of `home` replaced by "~" (anywhere in the path, not only at its start).
std::string quickJumpHomeShortened(const std::string& path, const std::string& home);
// The query without white space and line breaks at either end.
std::string quickJumpTrimmed(const std::string& query);
// Whether the trimmed query asks for path completion ("/…" or "~…").
bool quickJumpCompletes(const std::string& trimmedQuery);

// This PC, the Trash, the favourites, the volumes, then the recent folders not already listed.
std::vector<QuickJumpTarget> quickJumpFullList(const QuickJumpSources& sources);
// The folder completion of a path query as rows.
QuickJumpTarget quickJumpPathTarget(const std::string& folder, const std::string& home);

// The rows for `query`. `completions` holds the completed folders of a path query (nothing for none or for
// a query that is not a path); with at least one, they are the whole list.
std::vector<QuickJumpTarget> quickJumpCandidates(const QuickJumpSources& sources, const std::string& query,
                                                 const std::vector<std::string>& completions);

inline constexpr std::size_t kQuickJumpBlankQueryRows = 14;
inline constexpr std::int64_t kQuickJumpCompletionLimit = 10;

} // namespace vexo::app
