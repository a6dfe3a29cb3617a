// The list models and the row painter of the three Miller columns. The current column is an index view
// over the pane's shown rows that follows their changes range by range; the parent and preview columns
// hold rows of their own. Which rows look marked (the current folder, the selection) is asked at paint.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Pane/RowChange.h"
#include "VexoTreskApp/ViewModels/Pane/VisibleEntries.h"
#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class MillerColumnModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The row's entry; null outside the rows.
    virtual const FileEntry* entryAt(int row) const = 0;
    virtual bool isMarked(int row) const = 0;
    QVariant data(const QModelIndex& index, int role) const override;
};

// Rows of its own: the parent folder's folders or the previewed folder's entries.
class MillerEntryListModel : public MillerColumnModel {
public:
    using MillerColumnModel::MillerColumnModel;

    void setEntries(std::vector<FileEntry> entries);
    const std::vector<FileEntry>& entries() const { return entries_; }
    // The row whose path equals `path` looks marked; an empty path marks none.
    void setMarkedPath(std::string path);
    int markedRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    const FileEntry* entryAt(int row) const override;
    bool isMarked(int row) const override;

private:
    std::vector<FileEntry> entries_;
    std::string markedPath_;
};

// The pane's shown rows, as positions into the rows they share.
class MillerCurrentColumnModel : public MillerColumnModel {
public:
    MillerCurrentColumnModel(const vexo::viewmodel::TreskPaneState& pane, QObject* parent = nullptr);

    // Follows the pane's newest publication of its rows: a reset as a reset, ranges as ranges.
    void apply(const vexo::viewmodel::RowChange& change);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    const FileEntry* entryAt(int row) const override;
    bool isMarked(int row) const override;

private:
    const vexo::viewmodel::TreskPaneState& pane_;
    vexo::viewmodel::VisibleEntries shown_;
    // The rows the views were told of; differs from shown_'s size only while a change is applied.
    int count_ = 0;
};

class MillerRowDelegate : public QStyledItemDelegate {
public:
    enum class Column { parent, current, preview };

    explicit MillerRowDelegate(Column column, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // A row's height including the 2 pt between rows.
    int rowHeight() const;

private:
    Column column_;
};

} // namespace vexo::app
