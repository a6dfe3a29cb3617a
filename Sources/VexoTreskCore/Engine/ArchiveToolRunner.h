// How the archive engines start their tools: fixed places, a fixed locale, names that never read as options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoProcessRunner.h"

namespace ArchiveVirtualFS {

bool isExecutableFile(const std::string& path);
// The located tool, else its usual place (starting it then fails with the runner's launch error).
std::string toolPath(const std::string& name);
// A path as a tool argument: relative paths get "./" so that a leading "-" is never an option.
std::string toolPathArgument(const std::string& path);
// unzip reads wildcards in member names; these escape "[", "*", "?" and "\", and a leading "-".
std::string unzipMemberPattern(const std::string& name);

// Runs the tool with LC_ALL=C.UTF-8 (the parsers read the C locale's layout) and the whole output kept.
VexoProcessResult runArchiveTool(const std::string& executable, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& workingDirectory = std::nullopt);

// unzip and zipinfo take the archive name as a wildcard pattern and zipinfo ignores escapes, so an
// archive whose path holds a wildcard character is handed over through a link with a plain name.
class ToolArchivePath {
public:
    enum class Tool { unzip };
    ToolArchivePath(const std::string& archive, Tool tool);
    ~ToolArchivePath();
    ToolArchivePath(const ToolArchivePath&) = delete;
    ToolArchivePath& operator=(const ToolArchivePath&) = delete;

    const std::string& argument() const { return argument_; }

private:
    std::string argument_;
    std::string linkFolder_;
};

} // namespace ArchiveVirtualFS
