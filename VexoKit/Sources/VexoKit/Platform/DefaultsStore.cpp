/*
 * Keeps one JSON object per domain in a file and caches it in memory. The cache is reloaded only
 * when the file's path, modification time, size or inode differ from the last load. Every public
 * read and write takes the mutex and refreshes first, so a change saved by another process is seen
 * before a write builds on it. Saves go through saveLocked, which keeps aside an unreadable file,
 * writes atomically and then records the new file's stat data. The typed getters are filters over
 * value().
 */
#include "VexoKit/Platform/DefaultsStore.h"

#include <sys/stat.h>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Paths.h"

namespace vexo {

DefaultsStore::DefaultsStore(std::string domain) : domain_(std::move(domain)) {}

DefaultsStore& DefaultsStore::standard()
{
    static DefaultsStore store(kStandardDomain);
    return store;
}

std::string DefaultsStore::filePath() const
{
    return paths::join(paths::makerConfigFolder(), domain_ + ".json");
}

void DefaultsStore::refreshLocked() const
{
    const std::string path = filePath();
    struct stat info{};
    const bool exists = stat(path.c_str(), &info) == 0;
    const std::int64_t modification
        = exists ? static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec : -1;
    const std::int64_t size = exists ? static_cast<std::int64_t>(info.st_size) : -1;
    const std::uint64_t inode = exists ? static_cast<std::uint64_t>(info.st_ino) : 0;
    // A file replaced by an atomic write gets a new inode, so a swap with the same size and time
    // is still noticed.
    if (path == loadedPath_ && modification == loadedModificationNanos_ && size == loadedSize_
        && inode == loadedInode_) {
        return;
    }
    loadedPath_ = path;
    loadedModificationNanos_ = modification;
    loadedSize_ = size;
    loadedInode_ = inode;
    // Cleared before reading, so a missing file, a folder or an unreadable file leaves an empty
    // object.
    values_ = json::Value::object();
    unreadable_ = false;
    // Only something that a save would replace needs keeping: a folder is left alone.
    if (!exists || S_ISDIR(info.st_mode)) {
        return;
    }
    if (auto text = atomicfile::read(path)) {
        if (auto parsed = json::tryParse(*text); parsed && parsed->is_object()) {
            values_ = std::move(*parsed);
            return;
        }
    }
    // Reached when the file exists but cannot be read or is not a JSON object; the next save keeps
    // it aside first.
    unreadable_ = true;
}

bool DefaultsStore::saveLocked() const
{
    const std::string path = filePath();
    if (!paths::createDirectories(paths::makerConfigFolder())) {
        return false;
    }
    // The keys of a file that could not be read are kept for the user before the new file replaces it.
    if (unreadable_) {
        std::string failure;
        // If the copy cannot be made, nothing is written, so the unreadable file is not
        // overwritten.
        if (!atomicfile::keepAside(path, failure)) {
            return false;
        }
        // Cleared once the copy exists, so later saves do not make more copies of the same file.
        unreadable_ = false;
    }
    try {
        // Owner-only mode 0600; any write failure is reported as false instead of thrown.
        atomicfile::write(path, json::prettyPrinted(values_) + "\n", 0600);
    } catch (const std::exception&) {
        return false;
    }
    // Remember what we wrote so the next read does not parse it again.
    loadedPath_.clear();
    refreshLocked();
    return true;
}

std::optional<json::Value> DefaultsStore::value(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    refreshLocked();
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return *it;
}

std::optional<std::string> DefaultsStore::string(const std::string& key) const
{
    auto stored = value(key);
    if (!stored || !stored->is_string()) {
        return std::nullopt;
    }
    return stored->get<std::string>();
}

std::optional<bool> DefaultsStore::boolean(const std::string& key) const
{
    auto stored = value(key);
    if (!stored || !stored->is_boolean()) {
        return std::nullopt;
    }
    return stored->get<bool>();
}

std::optional<std::int64_t> DefaultsStore::integer(const std::string& key) const
{
    auto stored = value(key);
    // Unsigned integers also pass this check; a TypeError from json::asInt reads as absent.
    if (!stored || !stored->is_number_integer()) {
        return std::nullopt;
    }
    try {
        return json::asInt(*stored);
    } catch (const json::TypeError&) {
        return std::nullopt;
    }
}

std::optional<double> DefaultsStore::number(const std::string& key) const
{
    auto stored = value(key);
    if (!stored || !stored->is_number()) {
        return std::nullopt;
    }
    // Any JSON number, integer or not, reads as a double.
    return stored->get<double>();
}

bool DefaultsStore::set(const std::string& key, json::Value newValue)
{
    std::lock_guard lock(mutex_);
    refreshLocked();
    // Refreshing first means the key is added to the file's current contents, not to a stale copy.
    values_[key] = std::move(newValue);
    return saveLocked();
}

bool DefaultsStore::remove(const std::string& key)
{
    std::lock_guard lock(mutex_);
    refreshLocked();
    // Removing a key that is absent writes nothing and reports success.
    if (values_.erase(key) == 0) {
        return true;
    }
    return saveLocked();
}

} // namespace vexo
