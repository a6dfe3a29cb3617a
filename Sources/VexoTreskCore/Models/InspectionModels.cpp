/*
 * Builds the extended-attribute and duplicate-group records and works out how much space a group's
 * extra copies take.
 */
#include "VexoTreskCore/Models/InspectionModels.h"

#include <limits>
#include <utility>

// id_ is declared before name_, so it copies name before the move empties it; reordering the
// members would break the id.
ExtendedAttributeItem::ExtendedAttributeItem(std::string name, std::int64_t byteCount, std::string previewText)
    : id_(name), name_(std::move(name)), byteCount_(byteCount), previewText_(std::move(previewText))
{
}

DuplicateGroup::DuplicateGroup(std::string sha256, std::int64_t fileSize, std::vector<std::string> files)
    : id_(sha256), sha256_(std::move(sha256)), fileSize_(fileSize), files_(std::move(files))
{
}

std::int64_t DuplicateGroup::reclaimableBytes() const
{
    if (files_.size() < 2) {
        return 0;
    }
    const auto extraCopies = static_cast<std::int64_t>(files_.size() - 1);
    std::int64_t bytes = 0;
    // Example: a 4096-byte file in three copies gives 4096 × 2 = 8192. On overflow the result pins
    // to the int64 limit on the side of the size's sign.
    if (__builtin_mul_overflow(fileSize_, extraCopies, &bytes)) {
        return fileSize_ < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return bytes;
}
