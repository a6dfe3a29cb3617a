// Junk cleaning: the ".DS_Store" and AppleDouble "._" files that macOS leaves in folders it visits.
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace FileOperationsEngine {

namespace {

using vexo::fs::UniqueFd;

// Every AppleDouble file starts with this magic number.
constexpr unsigned char kAppleDoubleMagic[4] = {0x00, 0x05, 0x16, 0x07};

bool endsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isPackageFolderName(const std::string& name)
{
    const std::string lower = vexo::pathtext::asciiLowercased(name);
    return endsWith(lower, ".app") || endsWith(lower, ".bundle") || endsWith(lower, ".framework");
}

// On Linux "._" names are ordinary names a user may choose: only a file that really is AppleDouble counts.
bool startsWithAppleDoubleMagic(int folderFd, const char* name)
{
    const UniqueFd file(::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        return false;
    }
    unsigned char head[sizeof kAppleDoubleMagic];
    std::size_t filled = 0;
    while (filled < sizeof head) {
        const ssize_t count = ::pread(file.get(), head + filled, sizeof head - filled, static_cast<off_t>(filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        filled += static_cast<std::size_t>(count);
    }
    return std::equal(head, head + sizeof head, kAppleDoubleMagic);
}

bool isJunk(int folderFd, const std::string& name, const vexo::fs::FileStat& info)
{
    if (!info.isRegular()) {
        return false;
    }
    if (name == ".DS_Store") {
        return true;
    }
    return name.size() > 2 && name.compare(0, 2, "._") == 0 && startsWithAppleDoubleMagic(folderFd, name.c_str());
}

// A folder still to visit, opened later relative to its parent's descriptor, so that a folder swapped for
// a link in the meantime is refused instead of followed.
struct PendingFolder {
    std::shared_ptr<UniqueFd> parent;
    std::string name;
    std::string path;
};

} // namespace

JunkCleanReport cleanMacOSJunk(const std::string& root, bool dryRun)
{
    vexo::assertNotOnMainThread("FileOperationsEngine::cleanMacOSJunk");
    JunkCleanReport report{{}, 0, {}, {}};
    const std::string rootPath = vexo::standardpath::standardized(root);
    struct stat rootInfo{};
    if (::lstat(rootPath.c_str(), &rootInfo) != 0) {
        report.errors.push_back("Cannot access " + rootPath);
        return report;
    }
    const std::uint64_t rootDevice = rootInfo.st_dev;

    std::vector<PendingFolder> stack;
    stack.push_back(PendingFolder{nullptr, rootPath, rootPath});
    while (!stack.empty()) {
        PendingFolder pending = std::move(stack.back());
        stack.pop_back();
        // No link is ever entered, the root included: a link given as the root is not a folder to clean.
        const int opened = pending.parent
            ? ::openat(pending.parent->get(), pending.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : ::open(pending.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        pending.parent.reset();
        if (opened < 0) {
            // A root that is a file or a link (not followed) is no folder to clean, not an unreadable one.
            if (pending.parent != nullptr || (errno != ELOOP && errno != ENOTDIR)) {
                report.gaps.noteUnreadable(pending.path);
            }
            continue;
        }
        auto folder = std::make_shared<UniqueFd>(opened);
        std::vector<vexo::fs::DirectoryEntry> entries;
        try {
            entries = vexo::fs::readDirectory(folder->get());
        } catch (const std::system_error&) {
            report.gaps.noteUnreadable(pending.path);
            continue;
        }
        for (const auto& entry : entries) {
            const std::string child = pending.path == "/" ? "/" + entry.name : pending.path + "/" + entry.name;
            const auto info = vexo::fs::statAt(folder->get(), entry.name.c_str());
            if (!info) {
                continue;
            }
            if (info->isDirectory()) {
                // Another mount is another volume even where a bind mount shares the device number.
                if (info->device == rootDevice && !info->mountRoot && !isPackageFolderName(entry.name)) {
                    stack.push_back(PendingFolder{folder, entry.name, child});
                }
                continue;
            }
            if (!isJunk(folder->get(), entry.name, *info)) {
                continue;
            }
            const auto size = static_cast<std::int64_t>(info->size);
            if (!dryRun && ::unlinkat(folder->get(), entry.name.c_str(), 0) != 0) {
                report.errors.push_back(child + ": " + std::generic_category().message(errno));
                continue;
            }
            report.removedPaths.push_back(child);
            report.reclaimedBytes += size < 0 ? 0 : size;
        }
    }
    return report;
}

} // namespace FileOperationsEngine
