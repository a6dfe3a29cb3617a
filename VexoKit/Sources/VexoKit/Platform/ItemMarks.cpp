#include "VexoKit/Platform/ItemMarks.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace vexo::fs {

namespace {

void scanNames(std::string_view list, bool& tags, bool& origin)
{
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\0', start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        const std::string_view name = list.substr(start, end - start);
        tags = tags || name == kTagsAttribute;
        origin = origin || name == kOriginUrlAttribute;
        start = end + 1;
    }
}

#ifdef SYS_listxattrat
constexpr long kListXattrAt = SYS_listxattrat;
#else
constexpr long kListXattrAt = 465; // the same number on every architecture; Linux 6.13 and later
#endif

// Cleared once the call is found missing or refused.
std::atomic<bool> listXattrAtWorks{true};

// `path()` gives the item's full path; it is made only when a list too long for one read or the tags need it,
// which few items of a listing do.
template <typename PathOf>
ItemMarks marksFromList(ssize_t size, const char* buffer, const PathOf& path)
{
    ItemMarks marks;
    bool tags = false;
    bool origin = false;
    if (size > 0) {
        scanNames(std::string_view(buffer, static_cast<std::size_t>(size)), tags, origin);
    } else if (size < 0 && errno == ERANGE) {
        for (const auto& name : listXattrs(path())) {
            tags = tags || name == kTagsAttribute;
            origin = origin || name == kOriginUrlAttribute;
        }
    }
    if (tags) {
        marks.tags = readTags(path());
    }
    marks.hasQuarantine = origin;
    return marks;
}

} // namespace

ItemMarks readItemMarks(const std::string& path)
{
    vexo::assertNotOnMainThread("vexo::fs::readItemMarks");
    char buffer[1024];
    const ssize_t size = ::llistxattr(path.c_str(), buffer, sizeof buffer);
    return marksFromList(size, buffer, [&]() -> const std::string& { return path; });
}

ItemMarks readItemMarksAt(int directoryFd, std::string_view folder, const char* name)
{
    vexo::assertNotOnMainThread("vexo::fs::readItemMarksAt");
    char buffer[1024];
    if (listXattrAtWorks.load(std::memory_order_relaxed)) {
        // Most of a listing's time is these calls; resolving one name in the open folder spares a walk
        // of the whole path for each child.
        const long size = ::syscall(kListXattrAt, directoryFd, name, AT_SYMLINK_NOFOLLOW, buffer, sizeof buffer);
        // An older kernel knows no such call; a sandbox's filter may refuse it as not permitted.
        if (size >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return marksFromList(static_cast<ssize_t>(size), buffer, [&] { return vexo::pathtext::childPath(folder, name); });
        }
        listXattrAtWorks.store(false, std::memory_order_relaxed);
    }
    const std::string path = vexo::pathtext::childPath(folder, name);
    const ssize_t size = ::llistxattr(path.c_str(), buffer, sizeof buffer);
    return marksFromList(size, buffer, [&]() -> const std::string& { return path; });
}

bool folderHoldsAttributes(int directoryFd)
{
    const ssize_t size = ::flistxattr(directoryFd, nullptr, 0);
    return size >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

} // namespace vexo::fs
