/*
 * Turns a local folder into breadcrumb titles and paths, names the root crumb from the volume
 * list, and picks a symbol name for each location kind.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbs.h"

#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskApp/Helpers/SmartGroupSymbols.h"

namespace vexo::app {

std::string rootCrumbTitle(const std::vector<MountedVolumeInfo>& mountedVolumes)
{
    for (const MountedVolumeInfo& volume : mountedVolumes) {
        // The first volume mounted at "/" that has a non-empty name wins.
        if (volume.url() == "/" && !volume.name().empty()) {
            return volume.name();
        }
    }
    return "File System";
}

std::vector<PaneBreadcrumb> buildLocalBreadcrumbs(const std::string& folder, const std::string& rootTitle)
{
    const std::string path = vexo::standardpath::standardized(folder);
    // The root crumb comes first, even for an empty path.
    std::vector<PaneBreadcrumb> crumbs{{rootTitle, "/"}};
    std::string running;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        // Empty components from a leading, doubled or trailing slash add no crumb. For the
        // standardized path "/a/b" the crumbs are the root at "/", then "a" at "/a" and "b" at
        // "/a/b".
        if (end > start) {
            std::string component = path.substr(start, end - start);
            running += "/" + component;
            crumbs.push_back({std::move(component), running});
        }
        // After the last component, end equals the size, so start moves past it and the loop ends.
        start = end + 1;
    }
    return crumbs;
}

QString iconForLocation(const VirtualLocation& location, const std::string& homeFolder)
{
    if (const auto* local = location.getIf<VirtualLocation::Local>()) {
        return local->url == homeFolder ? QStringLiteral("house.fill") : QStringLiteral("folder.fill");
    }
    if (location.getIf<VirtualLocation::Archive>()) {
        return QStringLiteral("archivebox.fill");
    }
    if (const auto* smart = location.getIf<VirtualLocation::SmartGroup>()) {
        return smartGroupSymbol(smart->kind);
    }
    return QStringLiteral("desktopcomputer");
}

QString iconForLocation(const VirtualLocation& location)
{
    return iconForLocation(location, vexo::paths::homeDirectory());
}

} // namespace vexo::app
