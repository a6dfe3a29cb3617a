/*
 * Paints each duplicate group as a card, with two text lines on the left and a trash button on the
 * right. It also turns mouse and Space key events into trashRequested signals. paint and
 * editorEvent both get their geometry from cardRect and buttonRect, using the same row rect and
 * language, so the hit area matches the drawn button. Hover and press are kept as persistent
 * indexes: editorEvent sets them and repaints the viewport, and paint reads them. A group the
 * model is trashing is drawn dimmed and emits nothing.
 */
#include "VexoTreskApp/Views/Drawer/DuplicateGroupDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFocusCue.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupListModel.h"

namespace vexo::app {

namespace {

constexpr int kCardPaddingX = 10;
constexpr int kCardPaddingY = 6;
// This is the horizontal gap kept between the text column and the button.
constexpr int kCardSpacing = 10;
constexpr int kLineSpacing = 2;
constexpr double kCardRadius = 7;
// The glass button's own padding and corner.
constexpr int kButtonPaddingX = 11;
constexpr int kButtonPaddingY = 6;
constexpr double kButtonRadius = 8;
const QString kNameSeparator = QStringLiteral("  ·  ");

} // namespace

DuplicateGroupDelegate::DuplicateGroupDelegate(const DuplicateGroupListModel& groups,
                                               std::function<VexoLanguage()> language, QObject* parent)
    : QStyledItemDelegate(parent)
    , groups_(groups)
    , language_(std::move(language))
{
}

QFont DuplicateGroupDelegate::summaryFont() { return vexoMonospacedFont(11.5, QFont::DemiBold); }
QFont DuplicateGroupDelegate::nameFont() { return vexoSystemFont(11); }
QFont DuplicateGroupDelegate::buttonFont() { return vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold); }

QString DuplicateGroupDelegate::buttonText(VexoLanguage language)
{
    return QString::fromStdString(vexoText("Keep 1st & Trash Extras", "1.'yi Koru, Fazlaları Çöp'e At", language));
}

QString DuplicateGroupDelegate::summaryText(const DuplicateGroup& group, VexoLanguage language)
{
    // The summary is the file count, the size of one file, and the bytes that trashing the extras
    // would reclaim.
    return QString::fromStdString(fmt::format("{}× · {} ({} {})", group.files().size(),
                                              VexoByteFormatter::format(group.fileSize()),
                                              vexoText("save", "kazanç", language),
                                              VexoByteFormatter::format(group.reclaimableBytes())));
}

QString DuplicateGroupDelegate::nameLine(const DuplicateGroup& group, const QFontMetricsF& metrics, double width)
{
    // The separator's width is measured once rather than on every name.
    const double separator = metrics.horizontalAdvance(kNameSeparator);
    QString line;
    double used = 0;
    // The loop stops after the first name that crosses the width, so its work grows with the row's
    // width rather than with the number of files.
    for (const std::string& file : group.files()) {
        if (!line.isEmpty()) {
            line += kNameSeparator;
            used += separator;
        }
        const QString name = QString::fromStdString(vexo::pathtext::lastPathComponent(file));
        line += name;
        used += metrics.horizontalAdvance(name);
        // One name past the edge is enough for the ellipsis to land where the full line would be cut.
        if (used > width) {
            break;
        }
    }
    // When every name fits, elidedText returns the line unchanged and no ellipsis is added.
    return metrics.elidedText(line, Qt::ElideRight, width);
}

int DuplicateGroupDelegate::rowHeight() const
{
    const QFontMetricsF summary(summaryFont());
    const QFontMetricsF names(nameFont());
    const QFontMetricsF button(buttonFont());
    const double lines = summary.height() + kLineSpacing + names.height();
    const double buttonHeight = button.height() + 2 * kButtonPaddingY;
    // The row height is the taller of the two text lines and the button, rounded up. Card padding
    // is added above and below, plus the kRowSpacing gap. For example, lines of 30.4 and a button
    // of 28 give 31 + 12 + 6 = 49.
    return static_cast<int>(std::ceil(std::max(lines, buttonHeight))) + 2 * kCardPaddingY + kRowSpacing;
}

QSize DuplicateGroupDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row has the same height, and its width follows the view.
    return {option.rect.width(), rowHeight()};
}

QRect DuplicateGroupDelegate::cardRect(const QRect& rowRect) const
{
    // The card is inset kListPadding on each side. The bottom kRowSpacing is left empty as the gap
    // between cards.
    return rowRect.adjusted(kListPadding, 0, -kListPadding, -kRowSpacing);
}

QRect DuplicateGroupDelegate::buttonRect(const QRect& rowRect, VexoLanguage language) const
{
    const QRect card = cardRect(rowRect);
    const QFontMetricsF metrics(buttonFont());
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(buttonText(language)))) + 2 * kButtonPaddingX;
    const int height = static_cast<int>(std::ceil(metrics.height())) + 2 * kButtonPaddingY;
    // card.right() + 1 is the card's exclusive right edge, and the button sits kCardPaddingX
    // inside it. For example, with right() at 287 and a width of 120, the button's left is 288 −
    // 10 − 120 = 158. It is centred vertically, with a one-pixel downward nudge.
    return {card.right() + 1 - kCardPaddingX - width, card.center().y() - height / 2 + 1, width, height};
}

bool DuplicateGroupDelegate::isEnabledRow(const QModelIndex& index) const
{
    const DuplicateGroup* group = groups_.groupAt(index.row());
    // A row with no group, such as an index past the end, counts as disabled, the same as a group
    // being trashed.
    return group && !groups_.isBeingTrashed(group->id());
}

void DuplicateGroupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const DuplicateGroup* group = groups_.groupAt(index.row());
    if (!group) {
        return;
    }
    // The language is read once per paint, so the button's text and its rectangle are computed
    // from the same string.
    const VexoLanguage language = language_();
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRect card = cardRect(option.rect);
    painter->fillPath(vexoContinuousRoundedRect(QRectF(card), kCardRadius), VexoGlassTokens::surface1());

    const QRect button = buttonRect(option.rect, language);
    const QFontMetricsF summaryMetrics(summaryFont());
    const QFontMetricsF nameMetrics(nameFont());
    const double textLeft = card.left() + kCardPaddingX;
    // The text width is clamped at zero when the button takes up the whole card.
    const double textWidth = std::max(0.0, button.left() - kCardSpacing - textLeft);
    const double linesHeight = summaryMetrics.height() + kLineSpacing + nameMetrics.height();
    const double top = card.top() + (card.height() - linesHeight) / 2;

    painter->setFont(summaryFont());
    painter->setPen(TreskVisualStyle::warning());
    const QRectF summaryRect(textLeft, top, textWidth, summaryMetrics.height());
    painter->drawText(summaryRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      summaryMetrics.elidedText(summaryText(*group, language), Qt::ElideRight, textWidth));
    painter->setFont(nameFont());
    painter->setPen(VexoGlassTokens::textSecondary());
    const QRectF nameRect(textLeft, summaryRect.bottom() + kLineSpacing, textWidth, nameMetrics.height());
    painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      nameLine(*group, nameMetrics, textWidth));

    // The glass button as the kit's styled button draws it; a hovered one lifts to the active fill.
    const bool enabled = !groups_.isBeingTrashed(group->id());
    // The button looks pressed only while the pressed row's button is still hovered. Dragging off
    // it restores the normal look, and releasing there emits nothing.
    const bool down = enabled && pressed_.isValid() && pressed_ == index && hovered_ == index;
    const bool hover = enabled && hovered_.isValid() && hovered_ == index;
    const QRectF bounds(button);
    // Opacity is set before the fill, so both the button's body and its label dim together.
    painter->setOpacity(enabled ? (down ? 0.78 : 1.0) : VexoFocusCue::disabledOpacity);
    painter->fillPath(vexoContinuousRoundedRect(bounds, kButtonRadius),
                      hover ? VexoGlassTokens::surface3() : VexoGlassTokens::surface2());
    QPen border(hover ? VexoGlassTokens::borderStrong() : VexoGlassTokens::borderSubtle(), 1);
    painter->strokePath(vexoInsideBorderPath(bounds, kButtonRadius, 1), border);
    painter->setFont(buttonFont());
    painter->setPen(VexoGlassTokens::textPrimary());
    painter->drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, buttonText(language));
    // Restoring the painter keeps this row's opacity, font and pen from leaking into the next row.
    painter->restore();
}

void DuplicateGroupDelegate::clearHover(QWidget* viewport) { setHovered(QModelIndex(), viewport); }

void DuplicateGroupDelegate::setHovered(const QModelIndex& index, QWidget* view)
{
    // Comparing as persistent indexes means moving within the same button, or outside every
    // button, causes no repaint.
    if (QPersistentModelIndex(index) == hovered_) {
        return;
    }
    hovered_ = index;
    if (view) {
        view->update();
    }
}

bool DuplicateGroupDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                         const QModelIndex& index)
{
    // Repaints need the view's viewport. If the delegate's parent is not an item view, the state
    // still changes but no repaint is requested.
    auto* view = qobject_cast<QAbstractItemView*>(parent());
    QWidget* viewport = view ? view->viewport() : nullptr;
    const auto emitFor = [this](const QModelIndex& row) {
        if (const DuplicateGroup* group = groups_.groupAt(row.row()); group && isEnabledRow(row)) {
            emit trashRequested(QString::fromStdString(group->id()));
        }
    };
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool onButton = buttonRect(option.rect, language_()).contains(mouse->position().toPoint());
        // Every mouse event updates the hover state, so the button's highlight tracks the pointer
        // even without a press.
        setHovered(onButton ? index : QModelIndex(), viewport);
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && mouse->button() == Qt::LeftButton && onButton) {
            const DuplicateGroup* group = groups_.groupAt(index.row());
            // A group that took a trashed one's row keeps out of the rest of that multi-click.
            const bool admitted = pressGuard_.admitPress(
                {index.row(), group ? QString::fromStdString(group->id()) : QString()}, mouse->timestamp(),
                event->type() == QEvent::MouseButtonDblClick);
            if (event->type() == QEvent::MouseButtonDblClick) {
                // A double click only feeds the guard and never arms the button. The release that
                // follows finds nothing pressed, so a double click trashes a group once, not
                // twice.
                return true;
            }
            // The button is armed only when the guard admits the press and the group is not being
            // trashed.
            pressed_ = admitted && isEnabledRow(index) ? QPersistentModelIndex(index) : QPersistentModelIndex();
            if (viewport) {
                viewport->update();
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && pressed_.isValid()) {
            // The pressed index is copied before clearing it, because the check below still needs
            // it.
            const QModelIndex was = pressed_;
            pressed_ = QPersistentModelIndex();
            if (viewport) {
                viewport->update();
            }
            // A trash request is emitted only when the release lands on the button of the same row
            // that was pressed. Releasing anywhere else cancels.
            if (onButton && was == index) {
                emitFor(index);
            }
            return true;
        }
        // A double click on the button is reported as handled to the view. Other mouse events are
        // passed on.
        return event->type() == QEvent::MouseButtonDblClick && onButton;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Space with no modifiers acts like a click on the current row, with the same enabled
        // check in emitFor, but it does not go through the press guard.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            emitFor(index);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vexo::app
