#include "VexoKitUI/Design/VexoRuntimeLogRows.h"

#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoVersionSheetParts.h"

namespace {

constexpr int kFixedCellsWidth = VexoRuntimeLogRows::kTimeWidth + VexoRuntimeLogRows::kLevelWidth
                                 + VexoRuntimeLogRows::kCategoryWidth + 3 * VexoRuntimeLogRows::kCellSpacing;
constexpr int kRowChrome = 2 * VexoRuntimeLogRows::kHorizontalPadding + kFixedCellsWidth;
// What a row gets in the sheet at its smallest; only the size hint uses it.
constexpr int kPreferredWidth = 652;
// A scroll area asks for the heights at a row of widths a pixel apart while it fits its scroll bar in.
constexpr std::size_t kRememberedWidths = 32;
constexpr int kFitMargin = 2;

constexpr std::array<int, 3> kFixedWidths{VexoRuntimeLogRows::kTimeWidth, VexoRuntimeLogRows::kLevelWidth,
                                          VexoRuntimeLogRows::kCategoryWidth};

// Breaks a text into lines the way a word-wrapped label does, stacked without leading; returns the whole pixels
// the lines fill. Like a label, an empty text takes no height.
int breakIntoLines(QTextLayout& layout, double width)
{
    if (layout.text().isEmpty()) {
        return 0;
    }
    layout.beginLayout();
    double y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(y));
}

// A line that comes within a pixel of the edge may have a glyph reaching past it.
bool mayOverflow(const QTextLayout& layout, double width)
{
    for (int i = 0; i < layout.lineCount(); ++i) {
        if (layout.lineAt(i).naturalTextWidth() > width - 1) {
            return true;
        }
    }
    return false;
}

QTextOption wrappingOption()
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WordWrap);
    return option;
}

QFont messageFont() { return vexoSystemFont(11); }

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

struct VexoRuntimeLogRows::Row {
    std::array<QString, 4> texts;
    std::array<QColor, 4> colors;
    // The time, level and category cells keep their widths, so their lines are broken once; rows with the same
    // text in a cell (a level, a category) share its lines.
    std::array<std::shared_ptr<const QTextLayout>, 3> fixed;
    std::array<int, 3> fixedHeights{};
    // Clipping costs as much as drawing the text: only a cell whose lines may reach past its edge is clipped.
    std::array<bool, 3> fixedClipped{};
    bool messageClipped = false;
    QTextLayout message;
    // The message's lines hold for every width from `messageFitsFrom` to `messageFitsUpTo`: narrower, a line
    // would no longer fit; wider, a line might take the next word (never when there is one line only). Shaping
    // is the dear part of breaking lines, so a width in that span reuses them.
    int messageHeight = 0;
    int messageFitsFrom = 0;
    int messageFitsUpTo = -1;
};

VexoRuntimeLogRows::VexoRuntimeLogRows(QColor accent, QWidget* parent) : QWidget(parent), accent_(accent)
{
    setObjectName("logRows");
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    message_ = new QLabel(this);
    message_->setObjectName("message");
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(messageFont());
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(message_, VexoGlassTokens::textPrimary());
    message_->hide();
}

VexoRuntimeLogRows::~VexoRuntimeLogRows() = default;

void VexoRuntimeLogRows::setEntries(const std::vector<VexoLogEntry>& entries)
{
    setSelectableRow(-1);
    rows_.clear();
    geometries_.clear();
    const std::array<QFont, 4> fonts{vexoMonospacedFont(10), vexoMonospacedFont(9.5, QFont::Bold),
                                     vexoMonospacedFont(10), messageFont()};
    const QColor category = vexoColorWithOpacity(accent_, 0.9);
    const QTextOption option = wrappingOption();
    const auto prepare = [&option](QTextLayout& layout) {
        layout.setTextOption(option);
        // Painting then draws the glyphs shaped for the lines instead of shaping the text again.
        layout.setCacheEnabled(true);
    };
    struct Laid {
        std::shared_ptr<QTextLayout> layout;
        int height = 0;
        bool clipped = false;
    };
    std::array<QHash<QString, Laid>, 3> shared;
    rows_.reserve(entries.size());
    for (const VexoLogEntry& entry : entries) {
        auto row = std::make_unique<Row>();
        row->texts = {VexoVersionSheetParts::logTimeCell(QString::fromStdString(entry.timestamp)),
                      QString::fromStdString(VexoLogLevels::label(entry.level)),
                      "[" + QString::fromStdString(entry.category) + "]", QString::fromStdString(entry.message)};
        row->colors = {VexoGlassTokens::textMuted(), VexoVersionSheetParts::levelColor(entry.level), category,
                       VexoGlassTokens::textPrimary()};
        for (std::size_t cell = 0; cell < 3; ++cell) {
            auto& known = shared[cell][row->texts[cell]];
            if (!known.layout) {
                known.layout = std::make_shared<QTextLayout>(row->texts[cell], fonts[cell]);
                prepare(*known.layout);
                known.height = breakIntoLines(*known.layout, kFixedWidths[cell]);
                known.clipped = mayOverflow(*known.layout, kFixedWidths[cell]);
            }
            row->fixed[cell] = known.layout;
            row->fixedHeights[cell] = known.height;
            row->fixedClipped[cell] = known.clipped;
        }
        row->message.setText(row->texts[3]);
        row->message.setFont(fonts[3]);
        prepare(row->message);
        rows_.push_back(std::move(row));
    }
    updateGeometry();
    update();
}

QString VexoRuntimeLogRows::cellText(int row, Cell cell) const
{
    return rows_.at(static_cast<std::size_t>(row))->texts.at(static_cast<std::size_t>(cell));
}

QColor VexoRuntimeLogRows::cellColor(int row, Cell cell) const
{
    return rows_.at(static_cast<std::size_t>(row))->colors.at(static_cast<std::size_t>(cell));
}

int VexoRuntimeLogRows::messageWidthFor(int width) { return std::max(1, width - kRowChrome); }

void VexoRuntimeLogRows::breakMessages(int messageWidth) const
{
    for (const auto& row : rows_) {
        breakMessage(*row, messageWidth);
    }
}

void VexoRuntimeLogRows::breakMessage(Row& row, int messageWidth)
{
    if (messageWidth >= row.messageFitsFrom && messageWidth <= row.messageFitsUpTo) {
        return;
    }
    QTextLayout& layout = row.message;
    row.messageHeight = breakIntoLines(layout, messageWidth);
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        widest = std::max({widest, line.naturalTextWidth(), line.horizontalAdvance()});
    }
    // A glyph may reach a little past its advance, and a line is checked with it: keep a margin.
    row.messageFitsFrom = std::min(messageWidth, static_cast<int>(std::ceil(widest)) + kFitMargin);
    row.messageFitsUpTo = layout.lineCount() <= 1 ? std::numeric_limits<int>::max() : messageWidth;
    row.messageClipped = mayOverflow(layout, messageWidth);
}

const VexoRuntimeLogRows::Geometry& VexoRuntimeLogRows::geometryFor(int width) const
{
    if (const auto found = geometries_.find(width); found != geometries_.end()) {
        return found->second;
    }
    if (geometries_.size() >= kRememberedWidths) {
        geometries_.clear();
    }
    breakMessages(messageWidthFor(width));
    Geometry geometry;
    geometry.tops.reserve(rows_.size());
    geometry.heights.reserve(rows_.size());
    int top = 0;
    for (const auto& row : rows_) {
        const int content = std::max({row->fixedHeights[0], row->fixedHeights[1], row->fixedHeights[2],
                                      row->messageHeight});
        const int height = content + 2 * kVerticalPadding;
        geometry.tops.push_back(top);
        geometry.heights.push_back(height);
        geometry.total = top + height;
        top += height + kRowSpacing;
    }
    return geometries_.emplace(width, std::move(geometry)).first->second;
}

QRect VexoRuntimeLogRows::rowRect(int row) const
{
    const Geometry& geometry = currentGeometry();
    const auto index = static_cast<std::size_t>(row);
    return {0, geometry.tops.at(index), width(), geometry.heights.at(index)};
}

QRect VexoRuntimeLogRows::cellRect(int row, Cell cell) const
{
    const QRect plate = rowRect(row);
    Row& data = *rows_.at(static_cast<std::size_t>(row));
    int x = plate.left() + kHorizontalPadding;
    const auto index = static_cast<std::size_t>(cell);
    for (std::size_t i = 0; i < index; ++i) {
        x += kFixedWidths[i] + kCellSpacing;
    }
    const int top = plate.top() + kVerticalPadding;
    if (cell == Cell::message) {
        breakMessage(data, messageWidthFor(width()));
        return {x, top, messageWidthFor(width()), data.messageHeight};
    }
    return {x, top, kFixedWidths[index], data.fixedHeights[index]};
}

int VexoRuntimeLogRows::rowAt(const QPoint& point) const
{
    if (point.x() < 0 || point.x() >= width()) {
        return -1;
    }
    const Geometry& geometry = currentGeometry();
    const auto after = std::upper_bound(geometry.tops.begin(), geometry.tops.end(), point.y());
    if (after == geometry.tops.begin()) {
        return -1;
    }
    const auto index = static_cast<std::size_t>(std::distance(geometry.tops.begin(), after) - 1);
    return point.y() < geometry.tops[index] + geometry.heights[index] ? static_cast<int>(index) : -1;
}

int VexoRuntimeLogRows::heightForWidth(int width) const { return geometryFor(width).total; }

QSize VexoRuntimeLogRows::sizeHint() const
{
    // Once placed, the width it has is the one it wants; the heights for it are known already.
    const int hinted = width() > kRowChrome ? width() : kPreferredWidth;
    return {hinted, heightForWidth(hinted)};
}

QSize VexoRuntimeLogRows::minimumSizeHint() const { return {kRowChrome + 1, 0}; }

void VexoRuntimeLogRows::setSelectableRow(int row)
{
    if (row == selectableRow_ || row >= rowCount()) {
        return;
    }
    if (selectableRow_ >= 0) {
        update(cellRect(selectableRow_, Cell::message));
    }
    selectableRow_ = row;
    if (row < 0) {
        message_->hide();
        message_->clear();
        return;
    }
    message_->setText(cellText(row, Cell::message));
    placeMessage();
    message_->show();
    update(cellRect(row, Cell::message));
}

void VexoRuntimeLogRows::placeMessage()
{
    if (selectableRow_ >= 0) {
        message_->setGeometry(cellRect(selectableRow_, Cell::message));
    }
}

bool VexoRuntimeLogRows::holdsSelection() const { return selectableRow_ >= 0 && message_->hasSelectedText(); }

void VexoRuntimeLogRows::paintEvent(QPaintEvent* event)
{
    if (rows_.empty()) {
        return;
    }
    const Geometry& geometry = currentGeometry();
    breakMessages(messageWidthFor(width()));
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor plate = vexoColorWithOpacity(VexoGlassTokens::surface1(), 0.65);
    const QRect dirty = event->rect();
    const auto first = std::upper_bound(geometry.tops.begin(), geometry.tops.end(), dirty.top());
    std::size_t index = first == geometry.tops.begin() ? 0 : static_cast<std::size_t>(first - geometry.tops.begin() - 1);
    const bool labelShown = message_->isVisibleTo(this);
    for (; index < rows_.size() && geometry.tops[index] <= dirty.bottom(); ++index) {
        const Row& row = *rows_[index];
        const QRect bounds(0, geometry.tops[index], width(), geometry.heights[index]);
        if (!bounds.intersects(dirty)) {
            continue;
        }
        painter.fillPath(vexoContinuousRoundedRect(QRectF(bounds), kCornerRadius), plate);
        for (std::size_t cell = 0; cell < 4; ++cell) {
            if (cell == 3 && labelShown && static_cast<int>(index) == selectableRow_) {
                // The label lies over this cell and draws the same lines itself.
                continue;
            }
            const QRect area = cellRect(static_cast<int>(index), static_cast<Cell>(cell));
            const bool clipped = cell == 3 ? row.messageClipped : row.fixedClipped[cell];
            if (clipped) {
                painter.setClipRect(area);
            }
            painter.setPen(row.colors[cell]);
            const QTextLayout& layout = cell == 3 ? row.message : *row.fixed[cell];
            layout.draw(&painter, area.topLeft());
            if (clipped) {
                painter.setClipping(false);
            }
        }
    }
}

void VexoRuntimeLogRows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeMessage();
}

void VexoRuntimeLogRows::forwardToMessage(QMouseEvent* event)
{
    const QPointF local = message_->mapFrom(this, event->position());
    QMouseEvent forwarded(event->type(), local, message_->mapToGlobal(local), event->button(), event->buttons(),
                          event->modifiers());
    QCoreApplication::sendEvent(message_, &forwarded);
}

void VexoRuntimeLogRows::mouseMoveEvent(QMouseEvent* event)
{
    if (forwarding_) {
        forwardToMessage(event);
        return;
    }
    if (event->buttons() == Qt::NoButton && !holdsSelection()) {
        if (const int row = rowAt(event->position().toPoint()); row >= 0) {
            setSelectableRow(row);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void VexoRuntimeLogRows::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int row = rowAt(point);
    if (row < 0 || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press on another row drops the selection held elsewhere and makes that row the selectable one.
    setSelectableRow(row);
    if (cellRect(row, Cell::message).contains(point)) {
        message_->setFocus(Qt::MouseFocusReason);
        forwarding_ = true;
        forwardToMessage(event);
    }
}

void VexoRuntimeLogRows::mouseReleaseEvent(QMouseEvent* event)
{
    if (forwarding_) {
        forwarding_ = false;
        forwardToMessage(event);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
