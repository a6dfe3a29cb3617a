/*
 * Prepares tool runs for the archive engines: it finds an executable, turns paths and member names
 * into arguments that a tool cannot read as options or wildcards, and runs the tool under a fixed
 * locale. ToolArchivePath works as a scoped holder. When the standardized archive path contains an
 * unzip wildcard character, it makes a temporary folder holding a plain-named link to the archive
 * and hands out that link as the argument. Its destructor removes the link and the folder.
 */
#include "VexoTreskCore/Engine/ArchiveToolRunner.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Engine/ArchiveListing.h"

namespace ArchiveVirtualFS {
namespace {

// True when the text holds any of the four characters unzip reads as pattern syntax: "[", "*", "?"
// or "\".
bool hasUnzipWildcard(const std::string& text) { return text.find_first_of("[*?\\") != std::string::npos; }

} // namespace

bool isExecutableFile(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to an executable regular file counts. The S_ISREG test keeps
    // out searchable directories, which would pass access(X_OK) alone.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string toolPath(const std::string& name)
{
    if (auto located = findExecutable(name)) {
        return *located;
    }
    return "/usr/bin/" + name;
}

std::string toolPathArgument(const std::string& path)
{
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    return "./" + path;
}

std::string unzipMemberPattern(const std::string& name)
{
    std::string pattern;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // Only the first character gets the bracket form. For example, "-x.txt" becomes
        // "[-]x.txt", while a dash later in the name stays as it is.
        if (i == 0 && c == '-') {
            pattern += "[-]"; // a bracket holding the dash matches it and does not start an option
        } else if (c == '[' || c == '*' || c == '?' || c == '\\') {
            pattern += '\\';
            pattern += c;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

VexoProcessResult runArchiveTool(const std::string& executable, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& workingDirectory)
{
    VexoProcessRunner::EnvironmentChanges environment{{"LC_ALL", std::string("C.UTF-8")}};
    return VexoProcessRunner::run(executable, arguments, workingDirectory, environment, true);
}

ToolArchivePath::ToolArchivePath(const std::string& archive, Tool)
{
    const std::string absolute = vexo::standardpath::standardized(archive);
    if (!hasUnzipWildcard(absolute)) {
        argument_ = absolute;
        return;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vexotresk-archive-XXXXXX";
    // The created name is checked again because TMPDIR itself may hold a wildcard character, and
    // then the link would not help. errno can be zero in that case, so EINVAL is reported instead.
    if (::mkdtemp(pattern.data()) == nullptr || hasUnzipWildcard(pattern)) {
        throw std::system_error(errno ? errno : EINVAL, std::generic_category(), "mkdtemp failed");
    }
    linkFolder_ = pattern;
    const std::string link = linkFolder_ + "/archive.zip";
    if (::symlink(absolute.c_str(), link.c_str()) != 0) {
        // errno is saved here so that the rmdir cleanup cannot overwrite it.
        const int error = errno;
        ::rmdir(linkFolder_.c_str());
        throw std::system_error(error, std::generic_category(), "symlink failed");
    }
    argument_ = link;
}

ToolArchivePath::~ToolArchivePath()
{
    // An empty linkFolder_ means the archive path was passed directly and nothing was created.
    if (!linkFolder_.empty()) {
        ::unlink(argument_.c_str());
        ::rmdir(linkFolder_.c_str());
    }
}

} // namespace ArchiveVirtualFS
