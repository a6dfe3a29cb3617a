// The name cell of the details table: the entry's icon, its shown name (dimmed when hidden or cut, tinted
// inside an archive) and the badges at the right: up to three tag dots, the content-search snippet, the
// download-origin "Q" and the Git letter.
#pragma once

#include <QAbstractItemDelegate>
#include <QFont>
#include <QRect>

#include <vector>

#include "VexoTreskApp/Views/DetailsTable/TreskFileTableModel.h"

namespace vexo::app {

class NameEntryCellView : public QAbstractItemDelegate {
public:
    explicit NameEntryCellView(const TreskFileTableModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Paints a prepared row's cell (the row ground included).
    void paintCell(QPainter* painter, const QStyleOptionViewItem& option, const TreskTableRow& row) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The snippet's and the "Q" badge's tooltips.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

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

private:
    const TreskFileTableModel& model_;
    QFont regularFont_;
    QFont folderFont_;
    QFont snippetFont_;
    QFont quarantineFont_;
    QFont gitFont_;
};

} // namespace vexo::app
