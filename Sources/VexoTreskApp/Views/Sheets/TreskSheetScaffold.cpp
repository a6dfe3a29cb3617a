/*
 * Builds the frame that tool sheets derive from. The constructor fixes the size, places a ground
 * widget behind every other child and opens a padded vertical column. Subclasses then call
 * addTitleRow and addButtonRow, each of which appends its row to that column, so rows appear in
 * the order they are added. Static helpers make labels and buttons that are styled alike. The key
 * handler lets an optional dismissal hook veto Escape before the window sees it.
 */
#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"

#include <QKeyEvent>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace vexo::app {

TreskSheetScaffold::TreskSheetScaffold(QSize size, int columnSpacing, int padding, QWidget* parent)
    : QWidget(parent)
    , ground_(new VexoGroundBackground(VexoProductPalette::deepCobalt, this))
    , column_(new QVBoxLayout(this))
{
    setFixedSize(size);
    // The dark palette the sheet's window has, also when the sheet is drawn on its own.
    setPalette(VexoUnifiedTitlebar::darkPalette());
    // The ground is a plain child outside the column, so it is sized by hand here and on each
    // resize, and lowered to stay behind the laid-out widgets.
    ground_->setGeometry(rect());
    ground_->lower();
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(columnSpacing);
}

void TreskSheetScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout does not manage the ground, so it is stretched over the whole sheet again on
    // every resize.
    ground_->setGeometry(rect());
}

void TreskSheetScaffold::keyPressEvent(QKeyEvent* event)
{
    // What no control inside took reaches the sheet before its window, which would close on Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && dismissalHook_
        && !dismissalHook_()) {
        // Accepting stops the key from reaching the window, so the sheet stays open. With no hook,
        // with any modifier held, or when the hook returns true, the key goes to the base handler
        // instead.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

TreskSheetScaffold::TitleRow TreskSheetScaffold::addTitleRow(const QString& symbolName, const QColor& symbolColor,
                                                             double symbolSize, bool withSubtitle, int spacing)
{
    // The row is created without a parent; the column takes it when it is added at the end.
    TitleRow parts;
    parts.row = new QHBoxLayout();
    parts.row->setSpacing(spacing);
    parts.symbol = symbolLabel(symbolName, symbolSize, symbolColor, this);
    parts.row->addWidget(parts.symbol, 0, Qt::AlignVCenter);
    parts.title = textLabel(vexoSystemFont(VexoTextStyle::headline, QFont::Bold), Qt::white, this);
    // With a subtitle, the title and caption stack in a column that takes the row's stretch.
    // Without one, the lone title is not stretched, which leaves room for whatever the sheet
    // appends.
    if (withSubtitle) {
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(parts.title);
        parts.subtitle = textLabel(vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textSecondary(), this);
        texts->addWidget(parts.subtitle);
        parts.row->addLayout(texts, 1);
    } else {
        parts.row->addWidget(parts.title, 0, Qt::AlignVCenter);
    }
    column_->addLayout(parts.row);
    return parts;
}

QHBoxLayout* TreskSheetScaffold::addButtonRow(const std::vector<QWidget*>& leading,
                                              const std::vector<QWidget*>& trailing, int spacing)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(spacing);
    for (QWidget* widget : leading) {
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
    // The stretch pushes the trailing widgets to the right edge; with an empty leading list, every
    // widget sits at the right.
    row->addStretch(1);
    for (QWidget* widget : trailing) {
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
    column_->addLayout(row);
    return row;
}

VexoStyledButton* TreskSheetScaffold::secondaryButton(const QString& text, QWidget* parent)
{
    return new VexoStyledButton(text, VexoGlassButtonStyle{false}, parent);
}

VexoStyledButton* TreskSheetScaffold::primaryButton(const QString& text, QWidget* parent)
{
    return new VexoStyledButton(text, VexoPrimaryButtonStyle{}, parent);
}

QLabel* TreskSheetScaffold::symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Rendering at the parent's device pixel ratio keeps the symbol sharp on dense screens;
    // without a parent it renders at 1.
    const double ratio = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(QPixmap::fromImage(VexoSymbols::image(name, size, color, ratio)));
    // The label is a square whose side is the size rounded up, so 17.5 gives 18.
    const int side = static_cast<int>(std::ceil(size));
    label->setFixedSize(side, side);
    label->setAccessibleName(name);
    return label;
}

QLabel* TreskSheetScaffold::textLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text format means file names and similar strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColor(label, color);
    return label;
}

void TreskSheetScaffold::setLabelColor(QWidget* label, const QColor& color)
{
    QPalette palette = label->palette();
    // All three text roles get the colour, so it holds whichever role the widget paints its text
    // with.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    label->setPalette(palette);
}

} // namespace vexo::app
