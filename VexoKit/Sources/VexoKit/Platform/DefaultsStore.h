// Per-domain user defaults kept as one JSON file under the maker's config folder.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "VexoKit/Platform/Json.h"

namespace vexo {

// Values live in <configHome>/Vexora/<domain>.json. Every read notices a change made on disk by
// another process; every write replaces the file atomically, after keeping a file that could not be read
// as "<file>.corrupt-<time>". Thread-safe.
class DefaultsStore {
public:
    explicit DefaultsStore(std::string domain);

    // The application's own defaults (domain "VexoTresk").
    static DefaultsStore& standard();
    static constexpr const char* kStandardDomain = "VexoTresk";

    const std::string& domain() const { return domain_; }
    // Where the file lives now (computed from the environment at call time).
    std::string filePath() const;

    std::optional<json::Value> value(const std::string& key) const;
    // Typed reads: a stored value of another JSON type reads as absent.
    std::optional<std::string> string(const std::string& key) const;
    std::optional<bool> boolean(const std::string& key) const;
    std::optional<std::int64_t> integer(const std::string& key) const;
    std::optional<double> number(const std::string& key) const;

    // Writes through to disk; false when the file could not be written.
    bool set(const std::string& key, json::Value value);
    bool remove(const std::string& key);

private:
    void refreshLocked() const;
    bool saveLocked() const;

    std::string domain_;
    mutable std::mutex mutex_;
    mutable json::Value values_ = json::Value::object();
    mutable std::string loadedPath_;
    mutable std::int64_t loadedModificationNanos_ = -1;
    mutable std::int64_t loadedSize_ = -1;
    mutable std::uint64_t loadedInode_ = 0;
    // The file on disk is there but could not be read as a JSON object.
    mutable bool unreadable_ = false;
};

} // namespace vexo
