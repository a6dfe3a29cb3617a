/*
 * Creates a private temporary folder for one test and removes it, with everything in it, on
 * destruction. The helpers work on paths relative to that root, all resolved through operator/.
 * Those that create an item first make any missing parent folders. Failures of mkdtemp, open,
 * write, truncate, symlink, mkfifo and utimensat throw std::runtime_error naming the call, the
 * path and errno's text. setXattr instead reports failure through its result.
 */
#include "TestDir.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "VexoKit/Platform/Paths.h"

namespace vexo::test {

namespace {

void ensureParent(const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
}

[[noreturn]] void fail(const std::string& what)
{
    // errno is read here, so callers call this straight after the failing call.
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

TestDir::TestDir()
{
    // mkdtemp replaces the six X's in place and creates the folder, readable only by its owner.
    std::string pattern = paths::temporaryDirectory() + "/vexo-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("mkdtemp");
    }
    root_ = pattern;
}

TestDir::~TestDir()
{
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so the removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are skipped so that chmod, which follows links, leaves their targets alone.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            chmod(it->path().c_str(), 0755);
        }
    }
    // Errors are collected into `ignored`, so destruction never throws, even on a partly removable
    // tree.
    std::filesystem::remove_all(root_, ignored);
}

std::string TestDir::operator/(std::string_view relative) const { return paths::join(root_, std::string(relative)); }

std::string TestDir::makeFile(std::string_view relative, std::string_view contents, unsigned mode) const
{
    const std::string path = *this / relative;
    ensureParent(path);
    // A new file is opened as 0600 and gets the requested mode only after writing, so a mode such
    // as 0444 still lets the contents in. O_TRUNC empties an existing file first.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail("open " + path);
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop continues from the offset reached.
    while (done < contents.size()) {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            close(fd);
            fail("write " + path);
        }
        done += static_cast<size_t>(n);
    }
    fchmod(fd, static_cast<mode_t>(mode));
    close(fd);
    return path;
}

std::string TestDir::makeFileOfSize(std::string_view relative, std::int64_t size) const
{
    const std::string path = makeFile(relative);
    // truncate extends the empty file without writing data; a size of 1048576 gives 1 MiB that
    // reads back as zeros.
    if (truncate(path.c_str(), size) != 0) {
        fail("truncate " + path);
    }
    return path;
}

std::string TestDir::makeFolder(std::string_view relative, unsigned mode) const
{
    const std::string path = *this / relative;
    std::filesystem::create_directories(path);
    // The mode is set after creation, so the umask does not narrow it; only the last folder gets
    // it.
    chmod(path.c_str(), static_cast<mode_t>(mode));
    return path;
}

std::string TestDir::makeSymlink(std::string_view relative, std::string_view target) const
{
    const std::string path = *this / relative;
    ensureParent(path);
    // The target is stored as given, not joined to the root, so it may point outside it or
    // nowhere.
    if (symlink(std::string(target).c_str(), path.c_str()) != 0) {
        fail("symlink " + path);
    }
    return path;
}

std::string TestDir::makeFifo(std::string_view relative) const
{
    const std::string path = *this / relative;
    ensureParent(path);
    if (mkfifo(path.c_str(), 0644) != 0) {
        fail("mkfifo " + path);
    }
    return path;
}

void TestDir::setTimes(std::string_view relative, double unixSeconds) const
{
    const std::string path = *this / relative;
    timespec times[2];
    const double whole = std::floor(unixSeconds);
    times[0].tv_sec = static_cast<time_t>(whole);
    // The fraction is rounded to nanoseconds. For 1.9999999999, whole is 1 and the fraction rounds
    // to 1000000000, which the carry below turns into 2 s and 0 ns. For -0.5, whole is -1 and nsec
    // is 500000000.
    times[0].tv_nsec = static_cast<long>(std::llround((unixSeconds - whole) * 1e9));
    if (times[0].tv_nsec >= 1000000000L) {
        times[0].tv_sec += 1;
        times[0].tv_nsec -= 1000000000L;
    }
    // Access and modification times get the same value.
    times[1] = times[0];
    if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        fail("utimensat " + path);
    }
}

bool TestDir::setXattr(std::string_view relative, const std::string& name, std::string_view value) const
{
    const std::string path = *this / relative;
    // Flags 0 create the attribute or replace an existing value.
    return lsetxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0;
}

std::string TestDir::readFile(std::string_view relative) const
{
    std::ifstream stream(*this / relative, std::ios::binary);
    std::ostringstream contents;
    // A file that cannot be opened gives an empty string, not an error.
    contents << stream.rdbuf();
    return contents.str();
}

bool TestDir::exists(std::string_view relative) const
{
    struct stat info{};
    // lstat does not follow links, so a dangling link counts as existing.
    return lstat((*this / relative).c_str(), &info) == 0;
}

} // namespace vexo::test
