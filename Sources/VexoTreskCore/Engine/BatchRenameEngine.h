// Batch rename: the names a rule gives a batch of items, their conflicts, and the two-phase apply.
#pragma once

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

// Thrown by apply when the roll-back could not return every item: the original failure's code, and a
// text that names each item still under its hidden temporary name.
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

// Renames the changed rows through hidden temporary names, so names may be swapped inside one batch, and
// returns old → new for each, in row order. A conflict or invalid name refuses the whole batch before any
// move (FileOperationError). A failed move returns the moved-aside items to their names and throws the
// system error (TemporaryNamesLeft when some could not go back).
std::vector<URLPair> apply(const std::vector<BatchRenamePreviewItem>& previewItems);

std::string applyCaseTransform(std::string_view text, BatchRenameCaseMode mode);

// The proposed name of one item at its 0-based place in the batch; dateString is the reference date's text.
std::string computeName(const FileEntry& item, std::int64_t index, const BatchRenameRule& rule,
                        const std::string& dateString);
// Words split at " ", "_", "-", "." and at a lower-to-upper case step ("fileName2Go" → file, Name2Go).
std::vector<std::string> splitWords(std::string_view text);
// "yyyy-MM-dd" in the user's locale and time zone.
std::string dateText(vexo::Date date);

} // namespace BatchRenameEngine
