// The details table's rows and columns over a pane's shown rows. What a row paints is prepared once per
// change and kept only for rows that were asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "VexoTreskApp/Bindings/PaneRowsItemModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableRow.h"

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

// The table's columns, in the order they are added.
enum class TreskTableColumn { check, name, date, created, kind, ext, size, perms };
inline constexpr int kTreskTableColumnCount = 8;

class TreskFileTableModel : public PaneRowsItemModel {
public:
    TreskFileTableModel(vexo::viewmodel::TreskStudioViewModel& studio, vexo::viewmodel::TreskPaneState& pane,
                        QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The cell's text (display), the kind column's full path while it shows search folders (tooltip).
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    vexo::viewmodel::TreskStudioViewModel& studio() const { return studio_; }

    // The prepared row; nothing for a row outside the shown rows. Valid until the model changes.
    const TreskTableRow* row(int row) const;
    // Whether the row's entry is in the pane's selection (the check box column).
    bool isRowChecked(int row) const;
    // The first row from `start` on, wrapping, whose full name starts with `typed` ignoring case; -1: none.
    int typeSelectRow(const QString& typed, int start) const;
    // The largest size among the shown rows, kept for each publication of them.
    std::int64_t maxVisibleEntryBytes() const { return maxVisibleEntryBytes_; }
    bool showsRelativeSizeBars() const { return showRelativeSizeBars_; }

    // Something every row shows changed (the clipboard's cut, a setting, the search state): rows are
    // prepared again and every cell is redrawn; the rows themselves stay.
    void refreshAllRows();
    void setHeaderTitles(const std::array<QString, kTreskTableColumnCount>& titles);
    const QString& headerTitle(TreskTableColumn column) const { return titles_[static_cast<std::size_t>(column)]; }

    // Prepared rows kept at most; the rows in view are a few dozen.
    static constexpr std::size_t kPreparedRowLimit = 1024;

protected:
    std::pair<int, int> columnsShowing(vexo::viewmodel::RowColumns columns) const override;
    void rowsRenumbered() override { prepared_.clear(); }
    void rowsChanging(std::size_t first, std::size_t count) override;
    void rowsReloading() override { updateRowContext(); }
    void rowChangeApplied() override { updateMaxVisibleEntryBytes(); }

private:
    void updateRowContext();
    void updateMaxVisibleEntryBytes();

    vexo::viewmodel::TreskStudioViewModel& studio_;
    std::array<QString, kTreskTableColumnCount> titles_;
    mutable std::unordered_map<int, TreskTableRow> prepared_;
    std::set<std::string> cutPaths_;
    TreskTableRowContext context_;
    bool showRelativeSizeBars_ = true;
    std::int64_t maxVisibleEntryBytes_ = 0;
    std::optional<std::uint64_t> maxMeasuredAt_;
};

} // namespace vexo::app
