/*
 * Records a batch of renames inside one folder in a journal file before they are made, and
 * finishes or undoes them after a crash. ActiveJournal writes the journal inside the folder, or
 * beside it when the folder takes no new entries. It keeps the journal flock-locked while the
 * rename runs and leaves a symlink to it in a registry folder under the application data folder;
 * remove() deletes both. finishInFolder and finishRegistered find leftover journals, and
 * finishJournal takes the lock, parses the text and opens the folder it concerns. It then replays
 * the steps not yet made before deleting the journal and its registry entry.
 */
#include "VexoTreskCore/Engine/RenameJournal.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Uuid.h"

namespace BatchRenameEngine::journal {

namespace {

using vexo::fs::UniqueFd;
namespace pathtext = vexo::pathtext;

constexpr std::string_view kPrefix = ".vexotresk-rename-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kJournalSuffix = ".journal";
constexpr std::string_view kBesideSuffix = ".vexotresk-rename.journal";
// parse requires this exact text as the first line; any other first line rejects the file.
constexpr std::string_view kHeader = "vexotresk-rename-journal 1";
// A journal is a few lines per item; anything far larger is not one of ours.
constexpr std::size_t kMaxJournalBytes = 64u * 1024u * 1024u;

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

[[noreturn]] void throwSystem(const char* call, int error = errno)
{
    throw std::system_error(error, std::generic_category(), std::string(call) + " failed");
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty()) {
        return name;
    }
    // An empty folder gives the bare name, and a folder already ending in "/" gets no second
    // slash.
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string registryFolder() { return vexo::paths::join(vexo::paths::applicationDataFolder("VexoTresk"), "rename-journals"); }

std::string numberText(std::uint64_t value)
{
    char buffer[24];
    // 24 bytes hold the 20 digits of the largest uint64, so to_chars cannot run out of room here.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::optional<std::uint64_t> parseNumber(std::string_view text)
{
    std::uint64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be digits: "12x", "-1" and an empty field are all refused.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct Contents {
    std::string id;
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    std::vector<Step> steps;
};

std::string serialize(const Contents& contents)
{
    // The text is the header, "id <uuid>", "folder <device> <inode>", one "step <inode> <from>
    // <to>" line per step, then "end"; names go through percent encoding and parse decodes them
    // back.
    std::string text = std::string(kHeader) + "\nid " + contents.id + "\nfolder " + numberText(contents.folderDevice)
        + " " + numberText(contents.folderInode) + "\n";
    for (const auto& step : contents.steps) {
        text += "step " + numberText(step.inode) + " " + vexo::percent::encode(step.from) + " "
            + vexo::percent::encode(step.to) + "\n";
    }
    // Only a journal that ends here was written whole; one without it was cut before the first move.
    return text + "end\n";
}

std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    // Splits on each single space, and `<=` keeps a trailing empty field; "a b" gives ["a", "b"],
    // while "end " gives ["end", ""] and is then refused as a line of two fields.
    while (start <= line.size()) {
        const std::size_t space = line.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        result.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

bool isPlainName(const std::string& name)
{
    // A step may only name an entry directly in the folder: no empty name, no "." or "..", no
    // slash and no NUL.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

std::optional<Contents> parse(const std::string& text)
{
    Contents contents;
    bool sawHeader = false;
    bool sawFolder = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without its newline means the file was cut while written; the whole journal
        // is refused.
        if (end == std::string::npos) {
            return std::nullopt;
        }
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!sawHeader) {
            if (line != kHeader) {
                return std::nullopt;
            }
            sawHeader = true;
            continue;
        }
        const auto parts = fields(line);
        if (parts.size() == 1 && parts[0] == "end") {
            // "end" must close the text and follow both an id and a folder line; a repeated id or
            // folder line simply replaces the earlier one.
            if (contents.id.empty() || !sawFolder || start != text.size()) {
                return std::nullopt;
            }
            return contents;
        }
        // An id that is not a valid UUID falls through to the last branch and refuses the journal.
        if (parts.size() == 2 && parts[0] == "id" && vexo::uuid::isValid(parts[1])) {
            contents.id = std::string(parts[1]);
        } else if (parts.size() == 3 && parts[0] == "folder") {
            const auto device = parseNumber(parts[1]);
            const auto inode = parseNumber(parts[2]);
            if (!device || !inode) {
                return std::nullopt;
            }
            contents.folderDevice = *device;
            contents.folderInode = *inode;
            sawFolder = true;
        } else if (parts.size() == 4 && parts[0] == "step") {
            const auto inode = parseNumber(parts[1]);
            const auto from = vexo::percent::decode(parts[2]);
            const auto to = vexo::percent::decode(parts[3]);
            if (!inode || !from || !to || !isPlainName(*from) || !isPlainName(*to)) {
                return std::nullopt;
            }
            contents.steps.push_back(Step{*from, *to, *inode});
        } else {
            return std::nullopt;
        }
    }
    // Running out of text before "end", including an empty file, means the journal was cut short.
    return std::nullopt;
}

std::optional<std::string> readAll(int fd)
{
    std::string content;
    char buffer[8192];
    for (off_t offset = 0;;) {
        // Reading from offset 0 with pread takes the whole file whatever the descriptor's
        // position.
        const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return content;
        }
        content.append(buffer, static_cast<std::size_t>(count));
        offset += count;
        // Checked after each append, so at most one buffer past the cap is read before giving up.
        if (content.size() > kMaxJournalBytes) {
            return std::nullopt;
        }
    }
}

std::optional<struct stat> statIn(int folderFd, const std::string& name)
{
    struct stat info{};
    // With AT_SYMLINK_NOFOLLOW a link under the name is judged itself, not what it points to.
    if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return info;
}

// Makes the moves not yet made, in their order. A move counts as made when its item is no longer under
// `from`, so a step is never repeated once later steps have reused its names. Then an item still under
// a temporary name goes on to its new name, or back to its old one. True when none is left waiting.
bool replay(int folderFd, const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        const auto source = statIn(folderFd, step.from);
        // A step is skipped when the item under `from` is not its recorded inode or `to` is taken.
        // With steps a→T, b→a, T→b all made, `a` holds b's inode, `b` holds a's and T is gone, so
        // all three are skipped.
        if (!source || source->st_ino != step.inode || statIn(folderFd, step.to)) {
            continue;
        }
        // Its result is not checked here; the second pass decides what is still waiting.
        renameInFolder(folderFd, step.from, step.to);
    }
    bool settled = true;
    for (const auto& step : steps) {
        // Only items still under a temporary name are waiting; a plain name that never moved is
        // left alone.
        if (!isTemporaryName(step.from) || !statIn(folderFd, step.from)) {
            continue;
        }
        // First try the way forward, to the step's new name.
        if (renameInFolder(folderFd, step.from, step.to) == 0) {
            continue;
        }
        bool returned = false;
        for (const auto& earlier : steps) {
            // Otherwise return the item to the name it had before the step that gave it this
            // temporary name.
            if (earlier.to == step.from && renameInFolder(folderFd, step.from, earlier.from) == 0) {
                returned = true;
                break;
            }
        }
        // One item stuck under a temporary name makes the result false, which keeps the journal
        // for a later attempt.
        settled = settled && returned;
    }
    return settled;
}

void removeRegistryEntry(const std::string& id)
{
    if (!id.empty()) {
        ::unlink(joinPath(registryFolder(), id).c_str());
    }
}

// Opens the folder a journal concerns: the one it lies in, or for a journal beside a folder, that folder
// when it is still the one recorded.
UniqueFd folderOfJournal(const std::string& journalPath, const Contents& contents)
{
    const std::string parent = pathtext::deletingLastPathComponent(journalPath);
    const std::string name = pathtext::lastPathComponent(journalPath);
    // A journal inside a folder concerns that folder, opened without checking the recorded device
    // and inode.
    if (isJournalName(name)) {
        return UniqueFd(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    // A beside name must be "." + folder name + suffix, with at least one character of folder
    // name.
    if (!endsWith(name, kBesideSuffix) || name.size() <= 1 + kBesideSuffix.size()) {
        return UniqueFd();
    }
    // For example ".Photos.vexotresk-rename.journal" yields "Photos".
    const std::string folderName = name.substr(1, name.size() - 1 - kBesideSuffix.size());
    // O_NOFOLLOW and the device and inode check refuse a folder that was replaced, or a link put
    // in its place, since the journal was written.
    UniqueFd folder(::open(joinPath(parent, folderName).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info{};
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0 || info.st_dev != contents.folderDevice
        || info.st_ino != contents.folderInode) {
        return UniqueFd();
    }
    return folder;
}

// Finishes the rename of one journal unless a live rename holds it. True when the journal is gone.
bool finishJournal(const std::string& journalPath)
{
    // O_NONBLOCK keeps a FIFO under the name from hanging the open; O_NOFOLLOW refuses a link.
    UniqueFd fd(::open(journalPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        return false;
    }
    struct stat own{};
    // The non-blocking lock fails while a running rename holds the journal; non-regular files and
    // files of another user are refused too.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd.get(), &own) != 0 || !S_ISREG(own.st_mode)
        || own.st_uid != ::geteuid()) {
        return false;
    }
    // The journal may have been finished and removed between the open and the lock.
    struct stat now{};
    // The name must still lead to the very file that was locked.
    if (::lstat(journalPath.c_str(), &now) != 0 || now.st_ino != own.st_ino || now.st_dev != own.st_dev) {
        return false;
    }
    const auto text = readAll(fd.get());
    if (!text) {
        return false;
    }
    const auto contents = parse(*text);
    if (!contents) {
        // Cut short while it was written, which is before any item moved.
        return ::unlink(journalPath.c_str()) == 0;
    }
    UniqueFd folder = folderOfJournal(journalPath, *contents);
    if (!folder.valid()) {
        return false;
    }
    // With an item still waiting, the journal stays so a later call can try again.
    if (!replay(folder.get(), contents->steps)) {
        return false;
    }
    if (::unlink(journalPath.c_str()) != 0) {
        return false;
    }
    // Removed after the journal, so a crash between the two leaves an entry whose target is gone,
    // which finishRegistered clears.
    removeRegistryEntry(contents->id);
    return true;
}

// Writes the finished journal under its name in one step (an anonymous file linked in), locked before
// anyone can see it. Where anonymous files are refused, the named file is locked right after it is made.
UniqueFd writeJournal(const std::string& directory, const std::string& path, const std::string& text)
{
    // O_TMPFILE makes an unnamed file in the directory that nobody can open until linkat gives it
    // the name.
    UniqueFd fd(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.valid()) {
        if (const int error = vexo::fs::writeAll(fd.get(), text); error != 0) {
            throwSystem("write", error);
        }
        if (::fsync(fd.get()) != 0) {
            throwSystem("fsync");
        }
        ::flock(fd.get(), LOCK_EX);
        // Linking through /proc/self/fd with AT_SYMLINK_FOLLOW names the open anonymous file
        // itself.
        const std::string handle = "/proc/self/fd/" + std::to_string(fd.get());
        if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return fd;
        }
        // Only ENOENT drops the anonymous file and falls back to a named one; any other error,
        // such as EEXIST for a taken name, is thrown.
        if (errno != ENOENT) {
            throwSystem("linkat");
        }
        fd.reset();
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throwSystem("open");
    }
    // O_EXCL never overwrites an existing journal; a taken name fails with EEXIST, which the
    // constructor watches for.
    fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        throwSystem("open");
    }
    ::flock(fd.get(), LOCK_EX);
    struct stat own{};
    struct stat named{};
    // Another process that found it empty before the lock took it for a journal cut short.
    if (::fstat(fd.get(), &own) != 0 || ::lstat(path.c_str(), &named) != 0 || own.st_ino != named.st_ino) {
        throwSystem("open", EAGAIN);
    }
    // On a failed write or sync the half-written file is unlinked before the error goes on.
    try {
        if (const int error = vexo::fs::writeAll(fd.get(), text); error != 0) {
            throwSystem("write", error);
        }
        if (::fsync(fd.get()) != 0) {
            throwSystem("fsync");
        }
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    return fd;
}

bool cannotTakeEntries(int error)
{
    // These errors mean the folder will not take a new entry, so the constructor tries beside the
    // folder; any other error is thrown.
    return error == EACCES || error == EPERM || error == EROFS || error == ENOSPC || error == EDQUOT;
}

} // namespace

// Temporary names share the journal prefix and differ only in the suffix, which isTemporaryName
// and isJournalName check.
std::string makeTemporaryName() { return std::string(kPrefix) + vexo::uuid::make() + std::string(kTemporarySuffix); }

bool isTemporaryName(std::string_view name) { return startsWith(name, kPrefix) && endsWith(name, kTemporarySuffix); }

bool isJournalName(std::string_view name) { return startsWith(name, kPrefix) && endsWith(name, kJournalSuffix); }

std::string besideJournalPath(const std::string& folder)
{
    // For the folder "/a/b" the beside journal is "/a/.b.vexotresk-rename.journal".
    const std::string standard = vexo::standardpath::standardized(folder);
    // The root has nothing beside it.
    if (standard == "/") {
        return {};
    }
    return joinPath(pathtext::deletingLastPathComponent(standard),
                    "." + pathtext::lastPathComponent(standard) + std::string(kBesideSuffix));
}

int renameInFolder(int folderFd, const std::string& from, const std::string& to)
{
    // RENAME_NOREPLACE makes the check for an existing target and the rename one step, failing
    // with EEXIST when `to` exists.
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Errors are returned as errno values, never thrown.
    if (errno != EINVAL) {
        return errno;
    }
    // A file system without RENAME_NOREPLACE: check, then rename (the best it allows).
    if (statIn(folderFd, to)) {
        return EEXIST;
    }
    return ::renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0 ? 0 : errno;
}

ActiveJournal::ActiveJournal(const std::string& folder, int folderFd, const std::vector<Step>& steps)
{
    struct stat info{};
    if (::fstat(folderFd, &info) != 0) {
        throwSystem("fstat");
    }
    // The folder's device and inode are recorded so that a beside journal is replayed only against
    // this same folder.
    Contents contents{vexo::uuid::make(), static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino), steps};
    const std::string text = serialize(contents);
    const std::string inside = joinPath(folder, std::string(kPrefix) + contents.id + std::string(kJournalSuffix));
    try {
        fd_ = writeJournal(folder, inside, text);
        path_ = inside;
    } catch (const std::system_error& error) {
        // Only errors of a folder refusing entries move the journal beside it; others reach the
        // caller.
        if (!cannotTakeEntries(error.code().value())) {
            throw;
        }
        const std::string beside = besideJournalPath(folder);
        if (beside.empty()) {
            throw;
        }
        const std::string parent = pathtext::deletingLastPathComponent(beside);
        try {
            // A beside journal lies in the folder's parent, so the anonymous file is made there.
            fd_ = writeJournal(parent, beside, text);
        } catch (const std::system_error& again) {
            // A journal of an earlier rename of this folder that a crash left: finish it, then ours.
            if (again.code() != std::errc::file_exists || !finishJournal(beside)) {
                throw;
            }
            fd_ = writeJournal(parent, beside, text);
        }
        path_ = beside;
    }
    // Durable before the first move depends on it.
    if (UniqueFd directory(::open(pathtext::deletingLastPathComponent(path_).c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        directory.valid()) {
        ::fsync(directory.get());
    }
    // The registry link is optional: when the folder or link cannot be made, registryEntry_ stays
    // empty and only a listing of the folder finds the journal.
    const std::string registry = registryFolder();
    if (vexo::paths::createDirectories(registry)
        && ::symlink(path_.c_str(), joinPath(registry, contents.id).c_str()) == 0) {
        registryEntry_ = joinPath(registry, contents.id);
    }
}

void ActiveJournal::remove() noexcept
{
    // The journal is unlinked while still locked and the lock goes last with fd_.reset(), so a
    // finisher that then gets the lock finds the name gone.
    if (!path_.empty()) {
        ::unlink(path_.c_str());
        path_.clear();
    }
    if (!registryEntry_.empty()) {
        ::unlink(registryEntry_.c_str());
        registryEntry_.clear();
    }
    fd_.reset();
}

std::size_t finishInFolder(const std::string& folder) noexcept
{
    std::size_t finished = 0;
    // Any exception, such as an unreadable folder, ends the scan with the count reached so far, as
    // noexcept requires.
    try {
        std::vector<std::string> journals;
        {
            // Names are gathered first and finished afterwards, so no rename runs while the
            // listing is read.
            const UniqueFd fd = vexo::fs::openDirectory(folder);
            for (const auto& entry : vexo::fs::readDirectory(fd.get())) {
                if (isJournalName(entry.name)) {
                    journals.push_back(joinPath(folder, entry.name));
                }
            }
        }
        const std::string beside = besideJournalPath(folder);
        struct stat info{};
        // lstat lets a link under the beside name count too; finishJournal then refuses it with
        // O_NOFOLLOW.
        if (!beside.empty() && ::lstat(beside.c_str(), &info) == 0) {
            journals.push_back(beside);
        }
        for (const auto& journal : journals) {
            finished += finishJournal(journal) ? 1 : 0;
        }
    } catch (...) {
    }
    return finished;
}

std::size_t finishRegistered() noexcept
{
    std::size_t finished = 0;
    try {
        const std::string registry = registryFolder();
        // Almost always absent: asked without an exception, since every start of either program comes here.
        const UniqueFd fd(::open(registry.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // No registry folder means nothing to finish.
        if (fd.get() < 0) {
            return 0;
        }
        for (const auto& entry : vexo::fs::readDirectory(fd.get())) {
            const std::string link = joinPath(registry, entry.name);
            // Entries that are not readable links are skipped.
            const auto target = vexo::fs::readLink(link);
            if (!target) {
                continue;
            }
            struct stat info{};
            if (::lstat(target->c_str(), &info) != 0) {
                // Finished by a listing, or the crash came between removing the journal and its entry.
                if (errno == ENOENT) {
                    ::unlink(link.c_str());
                }
                continue;
            }
            // A journal that cannot be finished now keeps its entry for the next start.
            finished += finishJournal(*target) ? 1 : 0;
        }
    } catch (...) {
    }
    return finished;
}

} // namespace BatchRenameEngine::journal
