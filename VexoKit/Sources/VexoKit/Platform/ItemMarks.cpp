#include "VexoKit/Platform/ItemMarks.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/xattr.h>

#include "VexoKit/Platform/FileSystem.h"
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

} // namespace

ItemMarks readItemMarks(const std::string& path)
{
    vexo::assertNotOnMainThread("vexo::fs::readItemMarks");
    ItemMarks marks;
    bool tags = false;
    bool origin = false;
    char buffer[1024];
    const ssize_t size = ::llistxattr(path.c_str(), buffer, sizeof buffer);
    if (size > 0) {
        scanNames(std::string_view(buffer, static_cast<std::size_t>(size)), tags, origin);
    } else if (size < 0 && errno == ERANGE) {
        for (const auto& name : listXattrs(path)) {
            tags = tags || name == kTagsAttribute;
            origin = origin || name == kOriginUrlAttribute;
        }
    }
    if (tags) {
        marks.tags = readTags(path);
    }
    marks.hasQuarantine = origin;
    return marks;
}

bool folderHoldsAttributes(int directoryFd)
{
    const ssize_t size = ::flistxattr(directoryFd, nullptr, 0);
    return size >= 0 || (errno != ENOTSUP && errno != EOPNOTSUPP);
}

} // namespace vexo::fs
