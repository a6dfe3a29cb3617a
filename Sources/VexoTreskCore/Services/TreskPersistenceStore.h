// Reads and writes the state file "state.json": loading never fails (the default state stands in), saving
// is atomic and never fails towards the caller.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "VexoTreskCore/Models/TreskPersistedState.h"

class TreskPersistenceStore {
public:
    // With a base folder the file lies directly inside it; without one, in the application's folder under
    // the maker's data folder (<data home>/Vexora/VexoTresk). Touches nothing on disk.
    explicit TreskPersistenceStore(std::optional<std::string> baseDirectory = std::nullopt);
    TreskPersistenceStore(const TreskPersistenceStore&) = delete;
    TreskPersistenceStore& operator=(const TreskPersistenceStore&) = delete;

    // The state file's path.
    const std::string& fileURL() const { return fileURL_; }

    // The stored state, or the default state when the file is missing or cannot be read or decoded. A file
    // that is there but unusable is remembered, so that the next save keeps it aside instead of
    // overwriting it.
    TreskPersistedState load();

    // Writes the whole state atomically, creating the folder when needed. Errors are swallowed: the caller
    // cannot tell, and the previous file stays intact when the write fails. Before the first save over a
    // file that failed to load, that file is kept as "state.json.corrupt-<UTC time>" with a warning in the
    // log (and nothing is written while it cannot be kept). Text that is not UTF-8, which JSON cannot
    // carry, is left out with a warning rather than written altered: such a shelf or recent path, such a
    // tab path of a workspace, or the whole favourite, template or workspace whose other texts hold it.
    void save(const TreskPersistedState& state);

private:
    std::string fileURL_;
    std::mutex lock_; // guards unreadableFileReason_
    // Set when the last load found a file it could not use: why it failed.
    std::optional<std::string> unreadableFileReason_;
};
