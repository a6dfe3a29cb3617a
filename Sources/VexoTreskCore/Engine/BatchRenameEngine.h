// Batch rename: the names a rule gives a batch of items, their conflicts, and the journaled apply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "VexoKit/Platform/Date.h"
#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/OperationsModels.h"
#include "VexoTreskCore/Models/RenameModels.h"

namespace BatchRenameEngine {

// Thrown by apply when an item of a swap or rotation caught halfway by a failure could not leave its hidden
// temporary name: the failure's code, and a text that names each such item. The folder's journal stays,
// so the next batch rename or listing of the folder puts the item in place.
class TemporaryNamesLeft : public std::system_error {
public:
    TemporaryNamesLeft(std::error_code code, std::string message, std::vector<std::string> leftoverPaths);
    const char* what() const noexcept override { return message_.c_str(); }
    const std::vector<std::string>& leftoverPaths() const { return leftoverPaths_; }

private:
    std::string message_;
    std::vector<std::string> leftoverPaths_;
};

// One row per item, in item order. Touches nothing; only asks whether target names are taken. Names are
// compared byte for byte, as the file system does.
std::vector<BatchRenamePreviewItem> preview(const std::vector<FileEntry>& items, const BatchRenameRule& rule,
                                            vexo::Date referenceDate);

// Renames the changed rows and returns old → new for each, in row order. Each item goes straight to its
// new name (never replacing anything); only names swapped or rotated inside the batch pass through a
// hidden temporary name. Before the first move of a folder a journal of its moves is written in it (or
// beside it, in its parent, when it takes no new entries) and removed after the last, so that a crash at
// any point can be finished by finishInterruptedRenames. A conflict, an invalid name or a missing item
// refuses the whole batch before any move. A failed move ends the batch: finished items keep their new
// names, a swap or rotation caught halfway goes back, and the system error is thrown (TemporaryNamesLeft
// when an item could not leave its temporary name). `renamedBeforeFailure`, when given, receives old → new for
// the items that keep their new names when a move fails, so the caller can offer to undo exactly those.
std::vector<URLPair> apply(const std::vector<BatchRenamePreviewItem>& previewItems,
                           std::vector<URLPair>* renamedBeforeFailure = nullptr);

// Finishes the batch renames of the folder that a killed process left half done, from the journals in the
// folder or beside it that no live rename holds; returns how many were finished. Never throws. The
// listing and apply call it for the folder they are about to read or change.
std::size_t finishInterruptedRenames(const std::string& folder);
// The same for every journal that the per-user registry knows of, wherever it lies. Each program calls
// it once at start, before it lists or renames anything. Never throws.
std::size_t finishInterruptedRenamesAtStart();

std::string applyCaseTransform(std::string_view text, BatchRenameCaseMode mode);

// The proposed name of one item at its 0-based place in the batch; dateString is the reference date's text.
std::string computeName(const FileEntry& item, std::int64_t index, const BatchRenameRule& rule,
                        const std::string& dateString);
// Words split at " ", "_", "-", "." and at a lower-to-upper case step ("fileName2Go" → file, Name2Go).
std::vector<std::string> splitWords(std::string_view text);
// "yyyy-MM-dd" in the user's locale and time zone.
std::string dateText(vexo::Date date);

} // namespace BatchRenameEngine
