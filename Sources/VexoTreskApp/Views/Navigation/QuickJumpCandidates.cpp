/*
 * Builds the quick jump palette's rows from a snapshot of model values. QuickJumpSources::of
 * copies those values. quickJumpFullList orders the fixed places, favourites, volumes and any
 * recent folders not yet listed. quickJumpCandidates then picks one of three: the full list cut
 * for a blank query, path completions, or a case-insensitive substring filter over titles and
 * subtitles. The trimming and completion tests are also used by the palette view, so both judge a
 * query the same way.
 */
#include "VexoTreskApp/Views/Navigation/QuickJumpCandidates.h"

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathCommit.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace vexo::app {

namespace {

// Trailing slashes are dropped, except for the root itself. For example, "/usr/lib/" gives "lib",
// "/" and "///" give "/", and "docs" stays "docs".
std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed == "/") {
        return trimmed;
    }
    return trimmed.substr(slash + 1);
}

// Only the six ASCII blanks count, so non-ASCII spaces in UTF-8 text stay in the query.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// This is a linear scan comparing whole locations against every row listed so far.
bool listsLocation(const std::vector<QuickJumpTarget>& list, const VirtualLocation& location)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const QuickJumpTarget& target) { return target.location == location; });
}

} // namespace

// Copies the values so the list functions need neither the model nor a display. The trash and home
// paths are read afresh on each call.
QuickJumpSources QuickJumpSources::of(const vexo::viewmodel::TreskStudioViewModel& model)
{
    QuickJumpSources sources;
    sources.language = model.settings->language;
    sources.favorites = *model.favorites;
    sources.volumes = *model.mountedVolumes;
    sources.recentFolderPaths = *model.recentFolderPaths;
    sources.trashItemCount = *model.trashItemCount;
    sources.trashPath = FileOperationsEngine::userTrashURL();
    sources.homePath = vexo::paths::homeDirectory();
    return sources;
}

std::string quickJumpHomeShortened(const std::string& path, const std::string& home)
{
    // Only a leading home folder: with home "/home/al", "/home/alice" is not "~ice".
    return vexo::standardpath::abbreviatingHome(path, home);
}

// For example, "  ~/Docs \n" gives "~/Docs", and an all-blank query gives an empty string.
std::string quickJumpTrimmed(const std::string& query)
{
    std::size_t begin = 0;
    std::size_t end = query.size();
    while (begin < end && isBlank(query[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(query[end - 1])) {
        --end;
    }
    return query.substr(begin, end - begin);
}

bool quickJumpCompletes(const std::string& trimmedQuery)
{
    // Only the first character decides, so "~" alone or "/" alone already asks for completion.
    return !trimmedQuery.empty() && (trimmedQuery.front() == '/' || trimmedQuery.front() == '~');
}

std::vector<QuickJumpTarget> quickJumpFullList(const QuickJumpSources& sources)
{
    const VexoLanguage language = sources.language;
    std::vector<QuickJumpTarget> list;
    // Room for the two fixed rows plus every source entry. Skipped recent folders only leave
    // capacity unused.
    list.reserve(2 + sources.favorites.size() + sources.volumes.size() + sources.recentFolderPaths.size());
    // This PC and the Trash always lead the list, so a blank query's cut never drops them.
    list.push_back({"thispc", vexoText("This PC", "Bu Bilgisayar", language),
                    vexoText("Drives & Quick Access Overview", "Diskler & Hızlı Erişim Özeti", language),
                    "desktopcomputer", "HOME", VirtualLocation::thisPC()});
    // The badge is the trash's item count as decimal text.
    list.push_back({"trash", vexoText("Trash / Recycle Bin", "Çöp Kutusu", language), sources.trashPath, "trash.fill",
                    std::to_string(sources.trashItemCount), VirtualLocation::local(sources.trashPath)});
    for (const FavoritePlace& favorite : sources.favorites) {
        list.push_back({"fav:" + favorite.path(), favorite.name(),
                        quickJumpHomeShortened(favorite.path(), sources.homePath), favorite.symbolName(), "FAV",
                        VirtualLocation::local(favorite.path())});
    }
    for (const MountedVolumeInfo& volume : sources.volumes) {
        list.push_back({"vol:" + volume.url(), volume.name(),
                        VexoByteFormatter::format(volume.availableBytes()) + " " + vexoText("free", "boş", language)
                            + " · " + volume.url(),
                        volume.isInternal() ? "internaldrive.fill" : "externaldrive.fill", volume.formatName(),
                        VirtualLocation::local(volume.url())});
    }
    // Translated once, outside the loop, and shared by every recent row.
    const std::string recentBadge = vexoText("RECENT", "SON", language);
    for (const std::string& path : sources.recentFolderPaths) {
        VirtualLocation location = VirtualLocation::local(path);
        // A recent folder is skipped if its location equals the Trash, a favourite, a volume or an
        // earlier recent folder. Repeated recent paths therefore show once.
        if (listsLocation(list, location)) {
            continue;
        }
        list.push_back({"recent:" + path, lastComponent(path), quickJumpHomeShortened(path, sources.homePath),
                        "clock.arrow.circlepath", recentBadge, std::move(location)});
    }
    return list;
}

QuickJumpTarget quickJumpPathTarget(const std::string& folder, const std::string& home)
{
    return {"path:" + folder, lastComponent(folder), quickJumpHomeShortened(folder, home), "folder.fill", "PATH",
            VirtualLocation::local(folder)};
}

std::vector<QuickJumpTarget> quickJumpCandidates(const QuickJumpSources& sources, const std::string& query,
                                                 const std::vector<std::string>& completions)
{
    // Trimmed again here, so callers may pass the raw field text.
    const std::string q = quickJumpTrimmed(query);
    std::vector<QuickJumpTarget> list = quickJumpFullList(sources);
    if (q.empty()) {
        // For example, 2 fixed rows + 5 favourites + 3 volumes + 10 recent folders = 20 rows.
        // Keeping 14 drops the last 6 recent folders.
        if (list.size() > kQuickJumpBlankQueryRows) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(kQuickJumpBlankQueryRows), list.end());
        }
        return list;
    }
    // A path query with no completions falls through to the substring filter. Subtitles are
    // home-abbreviated, so "~/do" can still match them.
    if (quickJumpCompletes(q) && !completions.empty()) {
        std::vector<QuickJumpTarget> paths;
        // The limit is signed 64-bit, so it is cast to compare with the size. At most 10 rows are
        // made.
        const std::size_t count = std::min(completions.size(), static_cast<std::size_t>(kQuickJumpCompletionLimit));
        for (std::size_t i = 0; i < count; ++i) {
            paths.push_back(quickJumpPathTarget(completions[i], sources.homePath));
        }
        return paths;
    }
    // Root-locale case mapping: the user's locale must not turn "I" into a dotless "ı".
    const std::string needle = CaseMapping::lowercased(q);
    std::vector<QuickJumpTarget> matches;
    // Matching targets are moved out, since the full list is dropped after this loop.
    for (QuickJumpTarget& target : list) {
        if (CaseMapping::lowercased(target.title).find(needle) != std::string::npos
            || CaseMapping::lowercased(target.subtitle).find(needle) != std::string::npos) {
            matches.push_back(std::move(target));
        }
    }
    return matches;
}

} // namespace vexo::app
