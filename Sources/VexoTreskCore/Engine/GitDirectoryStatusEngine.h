// The Git state of the repository that holds a folder: its top folder, branch, number of dirty entries and
// the status of each changed path and of every folder above one, read from the git tool without letting the
// repository run any of its own code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VexoTreskCore/Models/GitDirectoryReport.h"

namespace GitDirectoryStatusEngine {

// The only git used; no other place is searched.
inline constexpr const char* kGitExecutable = "/usr/bin/git";

// The report for the repository that contains `directoryPath` (the folder or one of its 23 nearest
// ancestors holds a ".git" entry). Nothing when git is not executable or no repository is found. A status
// that git refuses gives a report with the root and branch and no statuses. Blocks while git runs; never throws.
std::optional<GitDirectoryReport> inspect(const std::string& directoryPath);

// The report from the output of `git status --porcelain=v1 -z`: NUL-ended records "XY path", a rename's or
// copy's old path in the record after it. Short and non-UTF-8 records are skipped; never fails.
GitDirectoryReport parsePorcelainZ(std::string_view data, const std::string& repoRoot, const std::string& branchName);

} // namespace GitDirectoryStatusEngine
