/*
 * Bridges items to the suite's sibling applications. openInSiblingApp tries three routes in turn:
 * the URL-scheme table, then the bus-command table, then the sibling's desktop entry.
 * suggestedSiblingApps answers from a fixed folder list, or from the first extension group that
 * matches the row's extension. Both work only from the constant tables here and from the file
 * system.
 */
#include "VexoTreskCore/Services/SuiteBridgeService.h"

#include <sys/stat.h>

#include <optional>
#include <string_view>
#include <utility>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace SuiteBridgeService {

namespace {

using A = VexoSuiteApp;

struct SchemeRoute {
    A app;
    std::string_view prefix;
};

// Each prefix ends in "path=", so the encoded path is appended directly. The apps here and in
// kBusRoutes do not overlap.
constexpr SchemeRoute kSchemeRoutes[] = {
    {A::vexoMonvel, "vexomonvel://open?path="}, {A::vexoNorrel, "vexonorrel://search?path="},
    {A::vexoSarvin, "vexosarvin://open?path="}, {A::vexoXentrel, "vexoxentrel://open?path="},
    {A::vexoCorvin, "vexocorvin://open?path="}, {A::vexoWistrel, "vexowistrel://open?path="},
};

struct BusRoute {
    A app;
    VexoSuiteCommandKind kind;
};

// Siblings reached through the suite command bus instead of a URL scheme.
constexpr BusRoute kBusRoutes[] = {
    {A::vexoAlbrin, VexoSuiteCommandKind::albrinIndexFolder},
    {A::vexoTessel, VexoSuiteCommandKind::tesselParkFolder},
};

struct ExtensionGroup {
    std::vector<std::string_view> extensions;
    std::vector<A> siblings;
};

// Built on first call as a function-local static and shared afterwards. Groups are searched in
// order, and all extensions are lower case to match the lower-cased extension they are compared
// with.
const std::vector<ExtensionGroup>& extensionGroups()
{
    static const std::vector<ExtensionGroup> groups{
        {{"csv", "tsv", "xlsx", "jsonl", "parquet"}, {A::vexoCorvin, A::vexoSarvin}},
        {{"sqlite", "sqlite3", "db", "duckdb", "sql"}, {A::vexoSarvin, A::vexoCorvin}},
        {{"png", "jpg", "jpeg", "webp", "heic", "tiff", "raw", "dng"}, {A::vexoWistrel, A::vexoVarnel}},
        {{"mp4", "mov", "mkv", "avi", "webm", "m4v"}, {A::vexoMonvel, A::vexoJestrin}},
        {{"mp3", "flac", "wav", "m4a", "aiff"}, {A::vexoTorvin, A::vexoRandel}},
        {{"zip", "7z", "rar", "tar", "gz", "tgz"}, {A::vexoJestrin, A::vexoZelmin}},
        {{"epub", "cbz"}, {A::vexoPellin}},
    };
    return groups;
}

// True when some application took the URL: a handler of its scheme exists and was started.
bool openURLScheme(const std::string& url)
{
    return vexo::desktop::openURI(url) == vexo::desktop::LaunchOutcome::started;
}

bool openWithApplication(A app, const std::string& path)
{
    // With no installed desktop entry the sibling is only launched, and the item is not handed
    // over.
    const auto entry = VexoSuiteApps::installedURL(app);
    if (!entry) {
        return VexoSuiteApps::launch(app);
    }
    return vexo::desktop::launchDesktopEntry(*entry, {path}, true) == vexo::desktop::LaunchOutcome::started;
}

} // namespace

bool openInSiblingApp(VexoSuiteApp app, const std::string& url)
{
    const std::string path = FileURL::path(url);
    // A failed scheme open falls through the loop. Since scheme apps have no bus route, the item
    // then goes to openWithApplication.
    for (const auto& route : kSchemeRoutes) {
        // Only "/" stays as it is: "&", "=", "+", ";" and "#" in a name would otherwise end the path or add
        // query items of their own.
        if (route.app == app && openURLScheme(std::string(route.prefix) + vexo::percent::encode(path, "/"))) {
            return true;
        }
    }
    for (const auto& route : kBusRoutes) {
        if (route.app == app) {
            // The bus answer is final: a bus sibling never falls back to its desktop entry.
            // vexoTresk is named as the sender.
            return VexoSuiteCommandBus::shared().send(route.kind, A::vexoTresk, app, std::nullopt, std::nullopt, path,
                                                      false, false);
        }
    }
    return openWithApplication(app, path);
}

std::vector<VexoSuiteApp> suggestedSiblingApps(const FileEntry& entry)
{
    if (entry.isDirectory()) {
        // Fixed suggestions for any folder, whatever it holds.
        std::vector<A> siblings{A::vexoRostel, A::vexoNorrel, A::vexoJestrin, A::vexoZelmin, A::vexoAlbrin};
        // A folder or a file named ".git" marks a repository (a worktree has the file); links are followed.
        if (vexo::fs::stat(vexo::paths::join(FileURL::path(entry.url()), ".git"), true)) {
            siblings.insert(siblings.begin(), A::vexoXentrel);
        }
        return siblings;
    }
    // Lower-casing lets "Photo.JPG" match "jpg" and get vexoWistrel and vexoVarnel.
    const std::string extension = vexo::unicode::lowercased(entry.fileExtension());
    for (const auto& group : extensionGroups()) {
        for (const auto candidate : group.extensions) {
            if (candidate == extension) {
                return group.siblings;
            }
        }
    }
    // The fallback for an extension in no group, including a file without one.
    return {A::vexoNorrel, A::vexoJestrin};
}

} // namespace SuiteBridgeService
