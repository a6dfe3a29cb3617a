/*
 * Works out how one pane's shown rows became the next. differingColumns compares two entries field
 * by field and returns column bits. diffShownRows first pairs each later source row with its
 * earlier one. It pairs them by position when both views share their rows, and through the rows'
 * ids otherwise. It then walks the later shown order to sort rows into kept, inserted and changed,
 * and marks the unkept earlier ones as removed. rangesOf packs each list into runs. It can also
 * hand back, for every earlier source row, its later position.
 */
#include "VexoTreskApp/ViewModels/Pane/RowChange.h"

namespace vexo::viewmodel {

namespace {

// Ascending positions into runs.
std::vector<RowRange> rangesOf(const std::vector<std::size_t>& positions)
{
    std::vector<RowRange> ranges;
    for (const std::size_t position : positions) {
        // Example: positions 2, 3, 4, 7 become {2, 3} and {7, 1}; a position that does not extend
        // the last run starts a new one.
        if (!ranges.empty() && ranges.back().first + ranges.back().count == position) {
            ++ranges.back().count;
        } else {
            ranges.push_back(RowRange{position, 1});
        }
    }
    return ranges;
}

} // namespace

RowColumns differingColumns(const FileEntry& before, const FileEntry& after)
{
    RowColumns columns = 0;
    if (before.name() != after.name()) {
        columns = columns | RowColumn::name;
    }
    // A folder's calculated size counts as a size change.
    if (before.sizeBytes() != after.sizeBytes() || before.calculatedFolderBytes() != after.calculatedFolderBytes()) {
        columns = columns | RowColumn::size;
    }
    if (before.modifiedAt() != after.modifiedAt()) {
        columns = columns | RowColumn::dateModified;
    }
    if (before.kindDescription() != after.kindDescription() || before.fileExtension() != after.fileExtension()
        || before.isDirectory() != after.isDirectory() || before.isPackage() != after.isPackage()) {
        columns = columns | RowColumn::kind;
    }
    if (before.gitStatus() != after.gitStatus()) {
        columns = columns | RowColumn::gitStatus;
    }
    if (before.finderTags() != after.finderTags()) {
        columns = columns | RowColumn::tags;
    }
    // Fields without a column of their own are all grouped under `other`.
    if (before.url() != after.url() || before.isSymlink() != after.isSymlink()
        || before.symlinkTarget() != after.symlinkTarget() || before.isHidden() != after.isHidden()
        || before.createdAt() != after.createdAt() || before.posixPermissions() != after.posixPermissions()
        || before.hasQuarantine() != after.hasQuarantine()
        || before.isVirtualArchiveEntry() != after.isVirtualArchiveEntry()
        || before.archiveURL() != after.archiveURL() || before.archiveInnerPath() != after.archiveInnerPath()
        || before.contentMatchSnippet() != after.contentMatchSnippet()) {
        columns = columns | RowColumn::other;
    }
    return columns;
}

RowChange diffShownRows(const VisibleEntries& before, const RowIDIndex& beforeIDs, const VisibleEntries& after,
                        const RowIDIndex& afterIDs, const std::vector<std::uint32_t>& touchedPositions,
                        RowColumns touchedColumns, std::vector<std::uint32_t>* laterOfEarlier)
{
    RowChange change;
    change.isReset = false;
    // A shared, non-null source means every row keeps its source position, so nothing needs
    // matching by id; two null sources do not count as shared.
    const bool sameRows = before.source() && before.source() == after.source();
    const std::size_t earlierCount = beforeIDs.size();
    const std::size_t laterCount = afterIDs.size();

    // Each later row's earlier row and the columns that differ, found in source order: a folder listed
    // again mostly keeps its order, so both sets of rows are read front to back and the id table is asked
    // only where the positions part.
    std::vector<std::uint32_t> earlierOf(laterCount, RowIDIndex::npos);
    std::vector<RowColumns> columnsOf(laterCount, 0);
    if (sameRows) {
        for (std::size_t position = 0; position < laterCount; ++position) {
            earlierOf[position] = static_cast<std::uint32_t>(position);
        }
        for (const std::uint32_t position : touchedPositions) {
            // Touched positions past the later rows are ignored.
            if (position < laterCount) {
                columnsOf[position] = touchedColumns;
            }
        }
    } else {
        const EntryRows& earlierRows = beforeIDs.rows();
        const EntryRows& laterRows = afterIDs.rows();
        std::size_t guess = 0;
        for (std::size_t position = 0; position < laterCount; ++position) {
            const FileEntry& row = laterRows[position];
            std::uint32_t earlier = RowIDIndex::npos;
            // Example: earlier ids a, b, c and later ids a, c. Here a matches the guess at 0. Then
            // c misses the guess at 1 (b) and is found at 2 through the table, which moves the
            // guess to 3.
            if (guess < earlierCount && earlierRows[guess].id() == row.id()) {
                earlier = static_cast<std::uint32_t>(guess);
            } else {
                earlier = beforeIDs.find(row.id());
            }
            if (earlier == RowIDIndex::npos) {
                continue;
            }
            guess = earlier + 1;
            earlierOf[position] = earlier;
            columnsOf[position] = differingColumns(earlierRows[earlier], row);
        }
    }

    if (laterOfEarlier) {
        laterOfEarlier->assign(earlierCount, RowIDIndex::npos);
        for (std::size_t position = 0; position < laterCount; ++position) {
            if (const std::uint32_t earlier = earlierOf[position]; earlier != RowIDIndex::npos) {
                (*laterOfEarlier)[earlier] = static_cast<std::uint32_t>(position);
            }
        }
    }

    // Where each earlier source row was shown.
    std::vector<std::uint32_t> shownAt(earlierCount, RowIDIndex::npos);
    // An earlier source row that was not shown stays npos, so a later row matching it counts as
    // inserted.
    for (std::size_t index = 0; index < before.size(); ++index) {
        shownAt[before.sourcePosition(index)] = static_cast<std::uint32_t>(index);
    }

    std::vector<std::uint8_t> kept(before.size(), 0);
    std::vector<std::size_t> inserted;
    std::vector<std::size_t> changed;
    bool anyKept = false;
    std::size_t lastKept = 0;
    for (std::size_t index = 0; index < after.size(); ++index) {
        const std::uint32_t laterPosition = after.sourcePosition(index);
        const std::uint32_t earlierPosition = earlierOf[laterPosition];
        const std::uint32_t earlierIndex =
            earlierPosition == RowIDIndex::npos ? RowIDIndex::npos : shownAt[earlierPosition];
        // Kept rows keep their order; a row shown again earlier than the last kept one has moved.
        if (earlierIndex == RowIDIndex::npos || (anyKept && earlierIndex <= lastKept)) {
            inserted.push_back(index);
            continue;
        }
        kept[earlierIndex] = 1;
        anyKept = true;
        lastKept = earlierIndex;
        // Only kept rows are checked for changes; an inserted row is drawn anew anyway.
        if (const RowColumns columns = columnsOf[laterPosition]; columns != 0) {
            changed.push_back(index);
            change.changedColumns |= columns;
        }
    }
    std::vector<std::size_t> removed;
    // Every earlier shown row not reached as kept is removed, including rows that moved.
    for (std::size_t index = 0; index < kept.size(); ++index) {
        if (!kept[index]) {
            removed.push_back(index);
        }
    }
    change.removed = rangesOf(removed);
    change.inserted = rangesOf(inserted);
    change.changed = rangesOf(changed);
    return change;
}

} // namespace vexo::viewmodel
