// The Git state of the repository that holds a folder: its top folder, branch, number of changed
// entries and a status for each listed path and each folder above one, up to the top folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "VexoTreskCore/Models/BrowsingEnums.h"

struct GitDirectoryReport {
    std::string repoRootPath;
    std::string branchName;
    std::int64_t dirtyCount; // entries neither ignored nor clean
    std::map<std::string, GitFileStatus> fileStatuses; // absolute path → status

    friend bool operator==(const GitDirectoryReport&, const GitDirectoryReport&) = default;
};
