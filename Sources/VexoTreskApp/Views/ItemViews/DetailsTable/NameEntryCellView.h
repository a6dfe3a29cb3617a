// The name cell of the details table: the entry's icon, its shown name (dimmed when hidden or cut, tinted
// inside an archive) and the badges at the right: up to three tag dots, the content-search snippet, the
// download-origin "Q" and the Git letter. The cell also runs the in-place rename: a field over the name that
// ends by the commit rule.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>
#include <QPointer>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"

class QAbstractItemView;
class QLineEdit;

#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskFileTableModel.h"

namespace vexo::app {

class NameEntryCellView : public QAbstractItemDelegate {
    Q_OBJECT

public:
    explicit NameEntryCellView(const TreskFileTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a prepared row's cell (the row ground included).
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& row) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The snippet's and the "Q" badge's tooltips.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // ---- In-place rename

    // Opens the rename field on the name cell at `index` with the entry's full name, the stem selected;
    // false (nothing happens) for a row inside an archive or one that is not shown.
    bool beginInlineRename(QAbstractItemView& view, const QModelIndex& index);
    // The open rename field; nothing while no rename runs.
    QLineEdit* renameField() const;
    const std::optional<FileEntry>& activeEntry() const { return activeEntry_; }
    // The name the cell showed when the rename began.
    const QString& originalDisplayedName() const { return originalDisplayedName_; }
    // A committed name shows in its row until the pane's rows change (the reload after the rename).
    const std::optional<std::pair<std::string, QString>>& pendingName() const { return pendingName_; }
    void clearPendingName() { pendingName_.reset(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The rename field's ground and text.
    static QColor renameFieldBackground();
    static QColor renameFieldText();

    // The badges' places in a cell, in the row's badge order.
    std::vector<QRect> badgeRects(const TreskTableRow& row, const QRect& cell) const;

    static constexpr int kIconSide = 18;
    static constexpr int kIconInset = 6;
    static constexpr int kNameGap = 7;
    static constexpr int kBadgeSpacing = 4;
    static constexpr int kBadgeInset = 6;
    static constexpr int kSnippetMaxWidth = 210;
    static constexpr int kGitBadgeMinWidth = 15;
    static constexpr int kTagDotSide = 7;

    static double textAlpha(const TreskTableRow& row);
    static double iconAlpha(const TreskTableRow& row);
    static QColor archiveEntryTextColor(double alpha);
    // The tooltip of the quarantine badge: the attribute that marks a download's origin here.
    static QString quarantineToolTip();

signals:
    // A rename ended by the commit rule, with the entry and the typed name.
    void renameCommitted(const FileEntry& entry, const std::string& newName);

protected:
    // Escape cancels; Return, Enter and Tab end by the commit rule, and so does the focus leaving the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endRename(QWidget* editor, bool commit);
    // The commit rule: a name that is not empty and differs from the entry's goes out as renameCommitted;
    // anything else puts the shown name back.
    void finishRename(const QString& typed);

    const TreskFileTableModel& model_;
    std::optional<FileEntry> activeEntry_;
    QString originalDisplayedName_;
    mutable QPointer<QWidget> field_;
    // Set once the running rename has ended, so a later focus change or close commits nothing more.
    bool renameEnded_ = true;
    std::optional<std::pair<std::string, QString>> pendingName_;
    QFont regularFont_;
    QFont folderFont_;
    QFont snippetFont_;
    QFont quarantineFont_;
    QFont gitFont_;
};

} // namespace vexo::app
