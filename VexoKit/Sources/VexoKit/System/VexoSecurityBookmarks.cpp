/*
 * Keeps path bookmarks in a defaults store as one JSON object that maps a standardized path to
 * base64 bookmark data, and tracks which resolved paths are currently being accessed. Bookmark
 * data is a header line, a line with the file's device and inode numbers, then the path; resolving
 * re-stats the path and marks the bookmark stale when that identity changed, and resolveAndRefresh
 * then rewrites the entry. Reads and writes of the stored object go through readLocked,
 * writeLocked and storeLocked, which expect mutex_ to be held; the same mutex guards
 * activeScopedURLs_. Bookmark creation, resolution and the calls into access_ run outside the
 * lock.
 */
#include "VexoKit/System/VexoSecurityBookmarks.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <sys/stat.h>
#include <system_error>

#include "VexoKit/Platform/DefaultsStore.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Platform/Utf8.h"

namespace {

// Bookmark data must begin with this header; resolve rejects data without it.
constexpr std::string_view kMagic = "VXBM1\n";
// Index i holds the character for the 6-bit value i.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Defaults hold JSON, which has no bytes: bookmark data is stored as padded base64.
std::string base64Encode(std::string_view bytes)
{
    std::string out;
    // Every started group of three bytes becomes four characters: 4 bytes give (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes are packed big-endian into 24 bits, then split into four 6-bit indexes.
        const std::uint32_t n = (std::uint32_t(std::uint8_t(bytes[i])) << 16)
            | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += kBase64Alphabet[(n >> 6) & 63];
        out += kBase64Alphabet[n & 63];
    }
    // One leftover byte gives two characters plus "==", two leftover bytes give three characters
    // plus "=".
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (rest == 2) {
            n |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        }
        out += kBase64Alphabet[(n >> 18) & 63];
        out += kBase64Alphabet[(n >> 12) & 63];
        out += rest == 2 ? kBase64Alphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    // Only padded text is accepted, so the length must be a multiple of four; empty text decodes
    // to an empty string.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    const auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is looked for only in the last group; an '=' anywhere else fails the character
        // lookup and rejects the text.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // An '=' in the third position followed by another character, as in "ab=c", is rejected.
        if (padding == 1 && text[i + 2] == '=') {
            return std::nullopt;
        }
        std::uint32_t n = 0;
        // Only the characters before the padding are decoded, shifted into n at bit offsets 18,
        // 12, 6 and 0.
        for (int j = 0; j < 4 - padding; ++j) {
            const int v = value(text[i + static_cast<std::size_t>(j)]);
            if (v < 0) {
                return std::nullopt;
            }
            n |= std::uint32_t(v) << (18 - 6 * j);
        }
        // Two padding characters leave one byte, one leaves two, none leaves three.
        out += char((n >> 16) & 0xFF);
        if (padding < 2) {
            out += char((n >> 8) & 0xFF);
        }
        if (padding < 1) {
            out += char(n & 0xFF);
        }
    }
    return out;
}

template <class Integer>
bool parseInteger(std::string_view text, Integer& out)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // Succeeds only when the whole non-empty text is consumed and fits: trailing characters,
    // overflow or an empty field fail, as does a sign for the unsigned types used here.
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

} // namespace

namespace VexoBookmarkData {

std::string make(const std::string& path)
{
    struct stat info{};
    // The file must exist now; its device and inode are recorded so resolve can tell later whether
    // the path names a different file.
    if (stat(path.c_str(), &info) != 0) {
        throw std::system_error(errno, std::generic_category(), "Cannot make a bookmark of " + path);
    }
    // For example, device 5, inode 42 and path "/tmp/a" give the header, then "5 42" and a line
    // feed, then "/tmp/a".
    std::string data(kMagic);
    data += std::to_string(std::uint64_t(info.st_dev));
    data += ' ';
    data += std::to_string(std::uint64_t(info.st_ino));
    data += '\n';
    data += path;
    return data;
}

std::optional<Resolution> resolve(std::string_view data)
{
    if (data.substr(0, kMagic.size()) != kMagic) {
        return std::nullopt;
    }
    data.remove_prefix(kMagic.size());
    const auto newline = data.find('\n');
    if (newline == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view identity = data.substr(0, newline);
    // The path is everything after the first line feed, so it may itself contain line feeds.
    const std::string path(data.substr(newline + 1));
    const auto space = identity.find(' ');
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Both numbers must parse in full, and the path must be absolute with no NUL byte, since it is
    // handed to stat as a C string that would end there.
    if (space == std::string_view::npos || !parseInteger(identity.substr(0, space), device)
        || !parseInteger(identity.substr(space + 1), inode) || path.empty() || path.front() != '/'
        || path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    struct stat info{};
    // A path that no longer exists gives nothing rather than a stale result.
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Stale when either the device or the inode differs; the stored path is still returned.
    return Resolution{path, std::uint64_t(info.st_dev) != device || std::uint64_t(info.st_ino) != inode};
}

} // namespace VexoBookmarkData

VexoScopedAccess VexoScopedAccess::platform()
{
    return {
        [](const std::string& path) {
            struct stat info{};
            return stat(path.c_str(), &info) == 0;
        },
        [](const std::string&) {},
    };
}

VexoSecurityBookmarkStore::VexoSecurityBookmarkStore(std::string storageKey, vexo::DefaultsStore& defaults,
                                                     VexoScopedAccess access)
    : defaults_(defaults), storageKey_(std::move(storageKey)), access_(std::move(access))
{
}

std::string VexoSecurityBookmarkStore::pathKey(const std::string& path)
{
    // Caller-given paths may start with "~", which is expanded here; urlPathKey only standardizes.
    return vexo::standardpath::standardizedExpandingTilde(path);
}

std::string VexoSecurityBookmarkStore::urlPathKey(const std::string& urlPath)
{
    return vexo::standardpath::standardized(urlPath);
}

std::map<std::string, std::string> VexoSecurityBookmarkStore::readLocked()
{
    std::map<std::string, std::string> bookmarks;
    const auto stored = defaults_.value(storageKey_);
    if (!stored || !stored->is_object()) {
        return bookmarks;
    }
    for (const auto& item : stored->items()) {
        std::optional<std::string> data;
        // A non-string value or undecodable base64 leaves data empty, which discards the whole
        // dictionary below.
        if (item.value().is_string()) {
            data = base64Decode(item.value().get_ref<const std::string&>());
        }
        if (!data) {
            // One entry of another kind makes the whole value something other than a bookmark dictionary.
            return {};
        }
        bookmarks.emplace(item.key(), std::move(*data));
    }
    return bookmarks;
}

void VexoSecurityBookmarkStore::writeLocked(const std::map<std::string, std::string>& bookmarks)
{
    auto object = vexo::json::Value::object();
    for (const auto& [key, data] : bookmarks) {
        // The whole object is rebuilt and written each time, so entries left out of `bookmarks`
        // are removed.
        object[key] = base64Encode(data);
    }
    defaults_.set(storageKey_, std::move(object));
}

void VexoSecurityBookmarkStore::storeLocked(const std::string& key, const std::string& data)
{
    // The read, change and write all happen under one hold of mutex_, so concurrent stores cannot
    // drop each other's entries.
    auto bookmarks = readLocked();
    bookmarks[key] = data;
    writeLocked(bookmarks);
}

void VexoSecurityBookmarkStore::saveBookmark(const std::string& urlPath)
{
    // Saving uses urlPathKey, so no tilde expansion happens here.
    const std::string key = urlPathKey(urlPath);
    // Keys live in a JSON document, which cannot carry bytes that are not UTF-8.
    if (!vexo::utf8::isValid(key)) {
        throw std::system_error(EILSEQ, std::generic_category(), "Cannot store a bookmark key of " + key);
    }
    // Stats the file before locking; failure throws std::system_error and stores nothing.
    const std::string data = VexoBookmarkData::make(key);
    std::lock_guard lock(mutex_);
    storeLocked(key, data);
}

bool VexoSecurityBookmarkStore::hasBookmark(const std::string& path)
{
    const std::string key = pathKey(path);
    std::lock_guard lock(mutex_);
    // Decodes the stored object on every call; a dictionary discarded by readLocked makes every
    // path report false.
    return readLocked().count(key) > 0;
}

std::vector<std::string> VexoSecurityBookmarkStore::savedPaths()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    // Keys come out in the map's sorted order.
    for (const auto& entry : readLocked()) {
        paths.push_back(entry.first);
    }
    return paths;
}

std::optional<std::string> VexoSecurityBookmarkStore::resolveBookmark(const std::string& path)
{
    const std::string key = pathKey(path);
    std::string data;
    {
        std::lock_guard lock(mutex_);
        auto bookmarks = readLocked();
        auto it = bookmarks.find(key);
        if (it == bookmarks.end()) {
            return std::nullopt;
        }
        // The data is moved out before the lock is released, because resolveAndRefresh takes
        // mutex_ itself when it rewrites a stale entry.
        data = std::move(it->second);
    }
    return resolveAndRefresh(data);
}

std::optional<std::string> VexoSecurityBookmarkStore::resolveAndRefresh(std::string_view data)
{
    auto resolved = VexoBookmarkData::resolve(data);
    if (!resolved) {
        return std::nullopt;
    }
    if (resolved->isStale) {
        // The renewed data goes under the key built from the path inside the data, replacing that
        // entry with the file's current device and inode.
        const std::string key = urlPathKey(resolved->path);
        try {
            // make throws if the file disappeared after resolve stat-ed it; the catch below then
            // keeps the old entry.
            const std::string renewed = VexoBookmarkData::make(key);
            std::lock_guard lock(mutex_);
            storeLocked(key, renewed);
        } catch (const std::system_error&) {
            // The old entry stays as it was.
        }
    }
    return std::move(resolved->path);
}

std::vector<std::string> VexoSecurityBookmarkStore::resolveAllBookmarks()
{
    std::map<std::string, std::string> bookmarks;
    {
        std::lock_guard lock(mutex_);
        // A copy is taken under the lock and resolved outside it, since resolveAndRefresh may take
        // mutex_ again.
        bookmarks = readLocked();
    }
    std::vector<std::string> resolved;
    for (const auto& entry : bookmarks) {
        if (auto path = resolveAndRefresh(entry.second)) {
            resolved.push_back(std::move(*path));
        }
    }
    // Equal paths are identical, so an unstable sort orders them the same way a stable one would.
    std::sort(resolved.begin(), resolved.end());
    return resolved;
}

std::optional<std::string> VexoSecurityBookmarkStore::startAccessing(const std::string& path)
{
    const std::string key = pathKey(path);
    {
        std::lock_guard lock(mutex_);
        // A path already being accessed is returned without resolving again or calling start a
        // second time.
        if (auto it = activeScopedURLs_.find(key); it != activeScopedURLs_.end()) {
            return it->second;
        }
    }
    auto resolved = resolveBookmark(key);
    if (!resolved) {
        return std::nullopt;
    }
    // When start fails the path is still returned but not recorded, so stopAccessing will not call
    // stop for it.
    if (access_.start(*resolved)) {
        std::lock_guard lock(mutex_);
        activeScopedURLs_[key] = *resolved;
    }
    return resolved;
}

std::vector<std::string> VexoSecurityBookmarkStore::startAccessingAllSavedBookmarks()
{
    const auto resolved = resolveAllBookmarks();
    for (const auto& path : resolved) {
        const std::string key = urlPathKey(path);
        {
            std::lock_guard lock(mutex_);
            // A path already active is skipped, so start is not called for it again.
            if (activeScopedURLs_.count(key) > 0) {
                continue;
            }
        }
        if (access_.start(path)) {
            std::lock_guard lock(mutex_);
            activeScopedURLs_[key] = path;
        }
    }
    return resolved;
}

void VexoSecurityBookmarkStore::stopAccessing(const std::string& path)
{
    const std::string key = pathKey(path);
    std::optional<std::string> open;
    {
        std::lock_guard lock(mutex_);
        // The entry is removed under the lock and stop is called after it is released.
        if (auto it = activeScopedURLs_.find(key); it != activeScopedURLs_.end()) {
            open = std::move(it->second);
            activeScopedURLs_.erase(it);
        }
    }
    if (open) {
        access_.stop(*open);
    }
}

void VexoSecurityBookmarkStore::stopAccessingAll()
{
    std::map<std::string, std::string> open;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the active map in one step under the lock; stop then runs on the taken
        // entries.
        open.swap(activeScopedURLs_);
    }
    for (const auto& entry : open) {
        access_.stop(entry.second);
    }
}

void VexoSecurityBookmarkStore::removeBookmark(const std::string& path)
{
    const std::string key = pathKey(path);
    // Access is stopped before the stored entry goes away.
    stopAccessing(key);
    std::lock_guard lock(mutex_);
    auto bookmarks = readLocked();
    // Both the given spelling and its standardized key are erased, so an entry stored under either
    // is removed; the object is written back even when nothing was erased.
    bookmarks.erase(path);
    bookmarks.erase(key);
    writeLocked(bookmarks);
}

std::map<std::string, std::string> VexoSecurityBookmarkStore::activeScopedURLs()
{
    std::lock_guard lock(mutex_);
    // Returns a copy, taken under the lock.
    return activeScopedURLs_;
}
