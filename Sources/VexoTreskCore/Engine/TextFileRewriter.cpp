#include "VexoTreskCore/Engine/TextFileRewriter.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdlib.h>
#include <sys/stat.h>
#include <string>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "VexoKit/Platform/FileSystem.h"

namespace TextFileRewriter {
namespace {

using vexo::fs::UniqueFd;

[[noreturn]] void fail(int error, const char* what) { throw std::system_error(error, std::generic_category(), what); }

// What travels with the content: the user's namespace (tags, download origin, comments) and the access
// ACL. Security labels and capabilities are the system's to set, never copied by a user's save.
bool travels(std::string_view name)
{
    return name.substr(0, 5) == "user." || name == "system.posix_acl_access";
}

struct Attribute {
    std::string name;
    std::string value;
};

// The attributes to carry over, or nothing when they cannot all be read (then only the same inode keeps
// them).
std::optional<std::vector<Attribute>> travellingAttributes(int fd)
{
    std::string names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP) {
                return std::vector<Attribute>{};
            }
            return std::nullopt;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
    std::vector<Attribute> attributes;
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\0', start);
        const std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? names.size() : end + 1;
        if (name.empty() || !travels(name)) {
            continue;
        }
        std::string value;
        for (;;) {
            const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
            if (size < 0) {
                if (errno == ENODATA) {
                    break; // removed meanwhile
                }
                return std::nullopt;
            }
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                attributes.push_back({name, std::move(value)});
                break;
            }
            if (errno != ERANGE) {
                return std::nullopt;
            }
        }
    }
    return attributes;
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The same inode keeps owner, links, attributes and ACL; a reader can see it half written, as with any
// editor that saves this way.
Strategy rewriteInPlace(int fd, std::string_view contents)
{
    if (::ftruncate(fd, 0) != 0) {
        fail(errno, "truncate failed");
    }
    if (const int error = vexo::fs::writeAll(fd, contents); error != 0) {
        fail(error, "write failed");
    }
    if (::fsync(fd) != 0) {
        fail(errno, "fsync failed");
    }
    return Strategy::rewrittenInPlace;
}

// A temporary name that disappears unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string pattern) : path_(std::move(pattern)) {}
    ~TemporaryFile()
    {
        if (fd_.valid() || created_) {
            fd_.reset();
            ::unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool create()
    {
        fd_ = UniqueFd(::mkostemp(path_.data(), O_CLOEXEC));
        created_ = fd_.valid();
        return created_;
    }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    void closeAfterWriting()
    {
        if (::close(fd_.release()) != 0) {
            fail(errno, "close failed");
        }
    }
    void renamed() { created_ = false; }

private:
    std::string path_;
    UniqueFd fd_;
    bool created_ = false;
};

} // namespace

Strategy rewrite(const std::string& path, std::string_view contents)
{
    // The folder's write permission lets a rename replace any file in it; the file's own must allow this.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        fail(errno, "write failed");
    }
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.valid()) {
        fail(errno, "open failed");
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        fail(errno, "stat failed");
    }
    if (!S_ISREG(info.st_mode)) {
        fail(EINVAL, "open failed");
    }
    // A new inode would leave the other names with the old text.
    if (info.st_nlink > 1) {
        return rewriteInPlace(file.get(), contents);
    }
    const std::optional<std::vector<Attribute>> attributes = travellingAttributes(file.get());
    if (!attributes) {
        return rewriteInPlace(file.get(), contents);
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    TemporaryFile fresh(parentOf(path) + "/." + name + ".XXXXXX");
    if (!fresh.create()) {
        // A writable file in a folder that takes no new names can still be saved.
        if (errno == EACCES || errno == EPERM) {
            return rewriteInPlace(file.get(), contents);
        }
        fail(errno, "create temporary file failed");
    }
    // Owner and group first, on the descriptor: when they cannot be kept (another user's file the group
    // lets us write, a group we are not in) the rename would hand the file to us.
    if (::fchown(fresh.fd(), info.st_uid, info.st_gid) != 0) {
        if (errno == EPERM) {
            return rewriteInPlace(file.get(), contents);
        }
        fail(errno, "chown failed");
    }
    if (const int error = vexo::fs::writeAll(fresh.fd(), contents); error != 0) {
        fail(error, "write failed");
    }
    for (const Attribute& attribute : *attributes) {
        if (::fsetxattr(fresh.fd(), attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) != 0) {
            return rewriteInPlace(file.get(), contents);
        }
    }
    // After the owner (a change of owner clears the set-ID bits) and the ACL (whose mask is the group bits).
    if (::fchmod(fresh.fd(), info.st_mode & 07777) != 0) {
        fail(errno, "chmod failed");
    }
    if (::fsync(fresh.fd()) != 0) {
        fail(errno, "fsync failed");
    }
    fresh.closeAfterWriting();
    if (::rename(fresh.path().c_str(), path.c_str()) != 0) {
        fail(errno, "rename failed");
    }
    fresh.renamed();
    // Make the rename itself durable; a failure here does not undo a completed save.
    if (UniqueFd folder(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); folder.valid()) {
        ::fsync(folder.get());
    }
    return Strategy::replacedAtomically;
}

} // namespace TextFileRewriter
