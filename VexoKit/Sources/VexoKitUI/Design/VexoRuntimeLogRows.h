// The runtime log card's list: one painted widget for all rows, newest first. Each row is a rounded plate with
// the time, level, category and message cells; the cells wrap at their widths and a row is as tall as its tallest
// cell. Texts are shaped once per list and broken into lines once per width. Only one row's message is a real
// label at a time (the row under the pointer, or the one last pressed while its text is selected), so its text
// can be selected and copied like any label's.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "VexoKit/System/VexoAppLogger.h"

class VexoRuntimeLogRows : public QWidget {
public:
    enum class Cell { time, level, category, message };

    static constexpr int kRowSpacing = 4;
    static constexpr int kHorizontalPadding = 6;
    static constexpr int kVerticalPadding = 3;
    static constexpr int kCellSpacing = 8;
    static constexpr int kTimeWidth = 66;
    static constexpr int kLevelWidth = 42;
    static constexpr int kCategoryWidth = 82;
    static constexpr double kCornerRadius = 6;

    explicit VexoRuntimeLogRows(QColor accent, QWidget* parent = nullptr);
    ~VexoRuntimeLogRows() override;

    // Replaces the list; the selectable row goes with it.
    void setEntries(const std::vector<VexoLogEntry>& entries);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString cellText(int row, Cell cell) const;
    QColor cellColor(int row, Cell cell) const;
    // Where a cell and a row lie at the widget's current width.
    QRect cellRect(int row, Cell cell) const;
    QRect rowRect(int row) const;
    // The row under a point, or -1 between and below the rows.
    int rowAt(const QPoint& point) const;

    // The selectable row: its message is the label below, laid over the painted cell. -1 when there is none.
    int selectableRow() const { return selectableRow_; }
    QLabel* selectableMessage() const { return message_; }
    // Makes a row's message the selectable one (-1: none).
    void setSelectableRow(int row);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Row;

    static int messageWidthFor(int width);
    // Row tops and heights for a width, kept until the list or the width changes.
    struct Geometry {
        std::vector<int> tops;
        std::vector<int> heights;
        int total = 0;
    };
    const Geometry& geometryFor(int width) const;
    const Geometry& currentGeometry() const { return geometryFor(width()); }
    void breakMessages(int messageWidth) const;
    static void breakMessage(Row& row, int messageWidth);
    void placeMessage();
    bool holdsSelection() const;
    void forwardToMessage(QMouseEvent* event);

    QColor accent_;
    std::vector<std::unique_ptr<Row>> rows_;
    mutable std::map<int, Geometry> geometries_;
    int selectableRow_ = -1;
    QLabel* message_ = nullptr;
    // A press on a row's message outside the label: its drag is handed to the label.
    bool forwarding_ = false;
};
