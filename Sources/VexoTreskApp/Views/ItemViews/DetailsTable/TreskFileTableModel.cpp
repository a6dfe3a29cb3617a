/*
 * Presents a pane's visible entries as an eight-column table model. Cells read TreskTableRow
 * values that row() prepares lazily from the entry and a shared context (the extension setting,
 * the cut paths, the search state and the folders), cached by row number up to a limit. The base
 * class's hooks drop cached rows when rows are renumbered or change, rebuild the context on
 * reload, and re-measure the largest size once a change is applied. refreshAllRows clears
 * everything and redraws. Type-select, the check state, the flags and the headers read the pane
 * directly.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"

#include <algorithm>

#include "VexoKit/Platform/Paths.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::RowColumn;
using vexo::viewmodel::RowColumns;

TreskFileTableModel::TreskFileTableModel(vexo::viewmodel::TreskStudioViewModel& studio,
                                         vexo::viewmodel::TreskPaneState& pane, QObject* parent)
    : PaneRowsItemModel(pane, parent)
    , studio_(studio)
{
    // Both run before any row is asked for, so the first prepared row already sees the settings
    // and the clipboard.
    updateRowContext();
    updateMaxVisibleEntryBytes();
}

int TreskFileTableModel::columnCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : kTreskTableColumnCount;
}

const TreskTableRow* TreskFileTableModel::row(int row) const
{
    // The index is checked against both the model's row count and the pane's list, so it must lie
    // inside each. While rows are moving, no row is handed out.
    if (row < 0 || row >= rowCount() || static_cast<std::size_t>(row) >= pane().visibleEntries().size()
        || isMovingRows()) {
        return nullptr;
    }
    if (const auto found = prepared_.find(row); found != prepared_.end()) {
        return &found->second;
    }
    // A full cache is emptied at once rather than trimmed. A pointer from an earlier call should
    // therefore not be kept across another call to row().
    if (prepared_.size() >= kPreparedRowLimit) {
        prepared_.clear();
    }
    return &prepared_
                .emplace(row, prepareTreskTableRow(pane().visibleEntries()[static_cast<std::size_t>(row)], context_))
                .first->second;
}

bool TreskFileTableModel::isRowChecked(int row) const
{
    const auto& visible = pane().visibleEntries();
    // An empty selection answers false without looking up the entry's ID.
    if (row < 0 || static_cast<std::size_t>(row) >= visible.size() || pane().selectedIDs().empty()) {
        return false;
    }
    return pane().selectedIDs().contains(visible.idAt(static_cast<std::size_t>(row)));
}

namespace {

// matches and differs settle the prefix test on bytes; unsure sends the name to the QString
// comparison.
enum class PrefixAnswer { matches, differs, unsure };

// Compares the name's bytes with a lower-cased ASCII text, as long as the name's bytes are ASCII too; a
// byte of a longer character leaves the answer to a full comparison (a few letters fold to ASCII).
PrefixAnswer asciiPrefixAnswer(const std::string& name, const std::string& lowerAscii)
{
    // For example, "Readme.md" against "rea" matches, since R folds to r. A name shorter than the
    // typed text differs. A name such as "Ré" against "re" hits a byte of 0x80 or more and answers
    // unsure.
    for (std::size_t i = 0; i < lowerAscii.size(); ++i) {
        if (i >= name.size()) {
            return PrefixAnswer::differs;
        }
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x80) {
            return PrefixAnswer::unsure;
        }
        // Only A–Z are folded, which is enough because any other byte at or above 0x80 has already
        // returned.
        const char folded = (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : static_cast<char>(byte);
        if (folded != lowerAscii[i]) {
            return PrefixAnswer::differs;
        }
    }
    return PrefixAnswer::matches;
}

} // namespace

int TreskFileTableModel::typeSelectRow(const QString& typed, int start) const
{
    const auto& visible = pane().visibleEntries();
    // Both counts bound the search, so every visited index is valid in the pane's list.
    const int rows = std::min(rowCount(), static_cast<int>(visible.size()));
    if (rows <= 0 || typed.isEmpty()) {
        return -1;
    }
    // Most typing is ASCII: then a name is judged on its bytes, without making a string of it.
    std::string lowerAscii;
    bool typedIsAscii = true;
    for (const QChar character : typed) {
        // One non-ASCII typed character sends every name to the full comparison; the partly built
        // lowerAscii is then ignored.
        if (character.unicode() >= 0x80) {
            typedIsAscii = false;
            break;
        }
        lowerAscii.push_back(static_cast<char>(character.toLower().unicode()));
    }
    // Brings any start into 0..rows−1, negatives included. With 10 rows, −1 becomes 9 and 23
    // becomes 3.
    start = ((start % rows) + rows) % rows;
    for (int step = 0; step < rows; ++step) {
        // Wraps past the last row to row 0, so each row is tried once.
        const int row = (start + step) % rows;
        const std::string& name = visible[static_cast<std::size_t>(row)].name();
        if (typedIsAscii) {
            const PrefixAnswer answer = asciiPrefixAnswer(name, lowerAscii);
            if (answer == PrefixAnswer::matches) {
                return row;
            }
            if (answer == PrefixAnswer::differs) {
                continue;
            }
        }
        // Reached only for non-ASCII typing or an unsure answer.
        if (QString::fromStdString(name).startsWith(typed, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}

QVariant TreskFileTableModel::data(const QModelIndex& index, int role) const
{
    // Every other role, decoration included, gets an empty value.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const TreskTableRow* prepared = row(index.row());
    if (!prepared) {
        return {};
    }
    const auto column = static_cast<TreskTableColumn>(index.column());
    // Only the kind column has a tooltip, and only when the prepared row carries one.
    if (role == Qt::ToolTipRole) {
        return column == TreskTableColumn::kind && !prepared->kindToolTip.isEmpty() ? QVariant(prepared->kindToolTip)
                                                                                   : QVariant();
    }
    switch (column) {
    case TreskTableColumn::check:
        // The check column shows no text.
        return {};
    case TreskTableColumn::name:
        return prepared->displayName;
    case TreskTableColumn::date:
        return prepared->dateModified;
    case TreskTableColumn::created:
        return prepared->dateCreated;
    case TreskTableColumn::kind:
        return prepared->kind;
    case TreskTableColumn::ext:
        return prepared->extensionText;
    case TreskTableColumn::size:
        return prepared->sizeText;
    case TreskTableColumn::perms:
        return prepared->permissions;
    }
    // A column number outside the enum falls through to an empty value.
    return {};
}

QVariant TreskFileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kTreskTableColumnCount) {
        return {};
    }
    return titles_[static_cast<std::size_t>(section)];
}

Qt::ItemFlags TreskFileTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Rows that are out of range, moving, or inside an archive keep just these two flags.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A row inside an archive has no file to hand over and no name to edit in place; only the name is edited.
    const auto& visible = pane().visibleEntries();
    const auto row = static_cast<std::size_t>(index.row());
    if (index.row() < rowCount() && row < visible.size() && !isMovingRows() && !visible[row].isVirtualArchiveEntry()) {
        flags |= Qt::ItemIsDragEnabled;
        if (index.column() == static_cast<int>(TreskTableColumn::name)) {
            flags |= Qt::ItemIsEditable;
        }
    }
    return flags;
}

void TreskFileTableModel::setHeaderTitles(const std::array<QString, kTreskTableColumnCount>& titles)
{
    // Equal titles emit nothing, so views are not told to repaint the header.
    if (titles == titles_) {
        return;
    }
    titles_ = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kTreskTableColumnCount - 1);
}

// The table columns a change of the entry's fields can touch.
std::pair<int, int> TreskFileTableModel::columnsShowing(RowColumns columns) const
{
    // RowColumns is a bit mask of RowColumn values.
    const auto has = [columns](RowColumn column) { return (columns & static_cast<RowColumns>(column)) != 0; };
    // Starts with first above last, so a change touching no column yields {8, -1}. A size and date
    // change yields {2, 6}, which also covers the columns in between.
    int first = kTreskTableColumnCount;
    int last = -1;
    const auto take = [&](TreskTableColumn column) {
        first = std::min(first, static_cast<int>(column));
        last = std::max(last, static_cast<int>(column));
    };
    if (has(RowColumn::name) || has(RowColumn::gitStatus) || has(RowColumn::tags)) {
        take(TreskTableColumn::name);
    }
    if (has(RowColumn::size)) {
        take(TreskTableColumn::size);
    }
    if (has(RowColumn::dateModified)) {
        take(TreskTableColumn::date);
    }
    if (has(RowColumn::kind)) {
        take(TreskTableColumn::kind);
    }
    // A change of other fields spans check through perms, which is the whole width.
    if (has(RowColumn::other)) {
        take(TreskTableColumn::check);
        take(TreskTableColumn::perms);
    }
    return {first, last};
}

void TreskFileTableModel::rowsChanging(std::size_t first, std::size_t count)
{
    // Takes the cheaper path. If more rows changed than are cached, it walks the cache; otherwise
    // it erases each changed index. For example, 3 cached rows against a change of 500 rows walks
    // 3 entries.
    if (count > prepared_.size()) {
        for (auto it = prepared_.begin(); it != prepared_.end();) {
            const auto at = static_cast<std::size_t>(it->first);
            it = at >= first && at < first + count ? prepared_.erase(it) : std::next(it);
        }
        return;
    }
    for (std::size_t i = first; i < first + count; ++i) {
        prepared_.erase(static_cast<int>(i));
    }
}

void TreskFileTableModel::refreshAllRows()
{
    // Cached rows go first, so every row is prepared again with the new context when the redraw
    // paints it.
    prepared_.clear();
    updateRowContext();
    updateMaxVisibleEntryBytes();
    redrawAllRows();
}

void TreskFileTableModel::updateRowContext()
{
    const TreskSettings& settings = *studio_.settings;
    showRelativeSizeBars_ = settings.showRelativeSizeBars;
    cutPaths_.clear();
    // Only a cut puts paths in the context; a copy leaves it empty.
    if (const auto& clipboard = *studio_.clipboardState; clipboard && clipboard->mode == ClipboardMode::cut) {
        cutPaths_ = clipboard->pathSet();
    }
    context_.showExtensions = settings.showFileExtensions;
    // The context points at the model's own set, or holds null when nothing is cut.
    context_.cutPaths = cutPaths_.empty() ? nullptr : &cutPaths_;
    context_.showsSearchResults = pane().recursiveSearchResults().has_value();
    context_.searchedFolder = pane().currentLocalDirectory();
    context_.homeFolder = vexo::paths::homeDirectory();
}

void TreskFileTableModel::updateMaxVisibleEntryBytes()
{
    // One walk over the rows for each publication of them, not one for each size cell painted.
    const std::uint64_t revision = pane().rowsRevision();
    // maxMeasuredAt_ starts empty, so the first call always measures; later calls measure once per
    // revision of the rows.
    if (maxMeasuredAt_ == revision) {
        return;
    }
    maxMeasuredAt_ = revision;
    const std::int64_t largest = pane().maxVisibleEntryBytes();
    // Bar lengths depend on this scale, so the whole size column is redrawn, but only when the
    // largest size actually moved.
    if (largest != maxVisibleEntryBytes_) {
        maxVisibleEntryBytes_ = largest;
        if (rowCount() > 0) {
            const int size = static_cast<int>(TreskTableColumn::size);
            emit dataChanged(index(0, size), index(rowCount() - 1, size));
        }
    }
}

} // namespace vexo::app
