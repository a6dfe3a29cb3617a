// Paints a Duplicates row: the summary line, the name line and the "Keep 1st & Trash Extras" button, in the
// kit's glass button look. The button is pressed with the mouse or with Space on the current row; it is
// dimmed and inert while the model trashes that group. The name line joins only as many names as the row's
// width can show, so a group of many thousand files costs no more to paint than a group of three.
#pragma once

#include <QFont>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Helpers/RowActionPressGuard.h"
#include "VexoTreskCore/Models/InspectionModels.h"

namespace vexo::app {

class DuplicateGroupListModel;

class DuplicateGroupDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DuplicateGroupDelegate(const DuplicateGroupListModel& groups, std::function<VexoLanguage()> language,
                           QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the row's card and its button lie in a row of `rowRect`.
    QRect cardRect(const QRect& rowRect) const;
    QRect buttonRect(const QRect& rowRect, VexoLanguage language) const;
    static QString buttonText(VexoLanguage language);
    static QString summaryText(const DuplicateGroup& group, VexoLanguage language);
    // The names of `group`'s files, "  ·  " apart, cut with an ellipsis at `width` pixels of `metrics`.
    static QString nameLine(const DuplicateGroup& group, const QFontMetricsF& metrics, double width);

    static QFont summaryFont();
    static QFont nameFont();
    static QFont buttonFont();
    int rowHeight() const;
    // The pointer left the list: no button is hovered.
    void clearHover(QWidget* viewport);

    static constexpr int kListPadding = 12;
    static constexpr int kRowSpacing = 6;

signals:
    // The button of the group with this id was pressed.
    void trashRequested(const QString& groupID);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool isEnabledRow(const QModelIndex& index) const;
    void setHovered(const QModelIndex& index, QWidget* view);

    const DuplicateGroupListModel& groups_;
    std::function<VexoLanguage()> language_;
    QPersistentModelIndex pressed_;
    QPersistentModelIndex hovered_;
    RowActionPressGuard pressGuard_;
};

} // namespace vexo::app
