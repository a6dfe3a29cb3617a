/*
 * Stores the persisted state as pretty-printed JSON in a single file. load decodes it and records
 * under lock_ why an existing file could not be used. save first drops texts that are not UTF-8,
 * then consumes that recorded reason to move the unusable file aside before writing atomically.
 * The reason is the only state the two methods share: a load that fails must come before the save
 * for the old file to be preserved, and a successful load clears any earlier reason.
 */
#include "VexoTreskCore/Services/TreskPersistenceStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Iso8601.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/System/VexoAppLogger.h"

namespace {

constexpr const char* kAppName = "VexoTresk";
constexpr const char* kFileName = "state.json";
constexpr const char* kLogCategory = "persistence";

void warn(const std::string& message) { VexoAppLogger::shared(kAppName).warn(message, kLogCategory); }

// Takes references, so the texts checked are not copied.
bool allUtf8(std::initializer_list<std::reference_wrapper<const std::string>> texts)
{
    for (const std::string& text : texts) {
        if (!vexo::utf8::isValid(text)) {
            return false;
        }
    }
    return true;
}

// Keeps the order of the surviving paths and warns once for each one dropped.
std::vector<std::string> utf8PathsOnly(const std::vector<std::string>& paths, const char* what)
{
    std::vector<std::string> kept;
    for (const auto& path : paths) {
        if (vexo::utf8::isValid(path)) {
            kept.push_back(path);
        } else {
            warn(std::string("Left ") + what + " out of the state file, as it is not UTF-8: "
                 + vexo::utf8::decodeLossy(path));
        }
    }
    return kept;
}

// JSON holds only Unicode text: an entry with other bytes would be written altered (or make the encoder
// fail on every save), so it is left out and the rest of the state is saved.
TreskPersistedState withUtf8TextsOnly(const TreskPersistedState& state)
{
    // Settings are copied as they are; the five collections start empty and are refilled below
    // with only their UTF-8 entries.
    TreskPersistedState kept{state.settings, {}, {}, {}, {}, {}};
    for (const auto& favorite : state.favorites) {
        if (allUtf8({favorite.name(), favorite.path(), favorite.symbolName()})) {
            kept.favorites.push_back(favorite);
        } else {
            warn("Left the favourite " + vexo::utf8::decodeLossy(favorite.path())
                 + " out of the state file, as it is not UTF-8");
        }
    }
    for (const auto& workspace : state.workspaces) {
        if (!vexo::utf8::isValid(workspace.name())) {
            warn("Left the workspace " + vexo::utf8::decodeLossy(workspace.name())
                 + " out of the state file, as its name is not UTF-8");
            continue;
        }
        // A workspace with a valid name survives even when some tab paths do not: only those tabs
        // are dropped. A pane whose tabs all drop stays as an empty list.
        SavedWorkspace copy = workspace;
        std::vector<std::vector<std::string>> panes;
        for (const auto& tabs : workspace.panePaths()) {
            // The temporary label string lasts until the end of the full expression, so its c_str
            // stays valid through the call.
            panes.push_back(utf8PathsOnly(tabs, ("a tab path of the workspace " + workspace.name()).c_str()));
        }
        copy.setPanePaths(std::move(panes));
        kept.workspaces.push_back(std::move(copy));
    }
    kept.shelfPaths = utf8PathsOnly(state.shelfPaths, "a shelf path");
    kept.recentFolderPaths = utf8PathsOnly(state.recentFolderPaths, "a recent folder path");
    for (const auto& fileTemplate : state.customTemplates) {
        if (allUtf8({fileTemplate.id(), fileTemplate.name(), fileTemplate.defaultFilename(),
                     fileTemplate.fileExtension(), fileTemplate.content(), fileTemplate.symbolName()})) {
            kept.customTemplates.push_back(fileTemplate);
        } else {
            warn("Left the template " + vexo::utf8::decodeLossy(fileTemplate.name())
                 + " out of the state file, as it is not UTF-8");
        }
    }
    return kept;
}

} // namespace

TreskPersistenceStore::TreskPersistenceStore(std::optional<std::string> baseDirectory)
    : fileURL_(vexo::paths::join(baseDirectory ? *baseDirectory : vexo::paths::applicationDataFolder(kAppName),
                                 kFileName))
{
}

TreskPersistedState TreskPersistenceStore::load()
{
    std::optional<std::string> failure;
    std::optional<TreskPersistedState> state;
    // Nothing comes back when the file cannot be read; the else branch below tells "missing" from
    // "unreadable".
    if (const auto bytes = vexo::atomicfile::read(fileURL_)) {
        try {
            // Only TypeError is caught here, which marks the file unusable.
            state = TreskPersistedState::fromJson(vexo::json::parse(*bytes));
        } catch (const vexo::json::TypeError& error) {
            failure = error.what();
        }
    } else {
        struct stat info{};
        // Only something that a save would replace needs keeping: no file, or a folder, is left alone.
        if (::lstat(fileURL_.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            failure = "the file could not be read";
        }
    }
    {
        std::lock_guard guard(lock_);
        // Written on every load, so a successful load clears a reason left by an earlier failed
        // one.
        unreadableFileReason_ = failure;
    }
    // A failed decode also yields the default state, and the next save keeps the bad file aside.
    return state ? std::move(*state) : TreskPersistedState::defaultState();
}

void TreskPersistenceStore::save(const TreskPersistedState& state)
{
    const std::string folder = vexo::pathtext::deletingLastPathComponent(fileURL_);
    struct stat info{};
    // A missing folder is created; if that fails the save is dropped without a word.
    if (::stat(folder.c_str(), &info) != 0 && !vexo::paths::createDirectories(folder)) {
        return;
    }
    std::string bytes;
    try {
        // Encoded before the recorded reason is taken, so an encoding failure leaves the reason
        // pending for the next save.
        bytes = vexo::json::prettyPrinted(withUtf8TextsOnly(state).toJson());
    } catch (const std::exception&) {
        return;
    }

    std::optional<std::string> unreadableReason;
    {
        std::lock_guard guard(lock_);
        // Taking and clearing the reason means only the first save after a failed load moves the
        // file aside.
        unreadableReason = std::exchange(unreadableFileReason_, std::nullopt);
    }
    // If the file vanished since the load, there is nothing to keep, and the write goes ahead.
    if (unreadableReason && ::lstat(fileURL_.c_str(), &info) == 0) {
        std::string failure;
        if (const auto keptAt = vexo::atomicfile::keepAside(fileURL_, failure)) {
            warn("The state file could not be loaded (" + *unreadableReason + "); kept it as "
                 + vexo::pathtext::lastPathComponent(*keptAt) + " before saving over it");
        } else {
            warn("The state file could not be loaded (" + *unreadableReason
                 + ") and could not be kept aside (" + failure + "); not saving over it");
            // Restores the reason so the next save tries again, unless a newer load has already
            // recorded one.
            std::lock_guard guard(lock_);
            if (!unreadableFileReason_) {
                unreadableFileReason_ = unreadableReason;
            }
            return;
        }
    }
    try {
        vexo::atomicfile::write(fileURL_, bytes);
    } catch (const std::exception&) {
        // The previous file is intact; the next save tries again.
    }
}
