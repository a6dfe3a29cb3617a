// The path bar's helpers: the crumbs of a local folder from the root down, and the symbol that stands for a
// tab's location. Pure functions of their arguments.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "VexoTreskCore/Models/MountedVolumeInfo.h"
#include "VexoTreskCore/Models/VirtualLocation.h"

namespace vexo::app {

struct PaneBreadcrumb {
    std::string title;
    std::string url; // the folder's path up to and including this crumb

    friend bool operator==(const PaneBreadcrumb&, const PaneBreadcrumb&) = default;
};

// The root crumb's title: the name the volume list gives "/" (the root file system's label, else
// "File System"), "File System" while the list does not have it yet.
std::string rootCrumbTitle(const std::vector<MountedVolumeInfo>& mountedVolumes);

// The crumbs of `folder`, standardized by text alone (no link is followed): the root under `rootTitle`,
// then one crumb per path component, spelled as the path spells it.
std::vector<PaneBreadcrumb> buildLocalBreadcrumbs(const std::string& folder, const std::string& rootTitle);

// The home test compares the location's path with `homeFolder` exactly, neither standardized, so a link to
// the home folder spelled differently is an ordinary folder.
QString iconForLocation(const VirtualLocation& location, const std::string& homeFolder);
// Against the user's home folder as the environment gives it.
QString iconForLocation(const VirtualLocation& location);

} // namespace vexo::app
