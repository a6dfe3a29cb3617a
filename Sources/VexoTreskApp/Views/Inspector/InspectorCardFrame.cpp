/*
 * Supplies the painted frame and row layout shared by the inspector cards, plus their label and
 * text helpers. A card picks a Look, adds its widgets to rows(), and paintEvent draws the fill and
 * border from that Look on every paint.
 */
#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

#include <QPainter>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Helpers/CapitalMarks.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

InspectorCardFrame::Look InspectorCardFrame::standardLook()
{
    return {VexoGlassTokens::surface1(), VexoGlassTokens::borderSubtle(), 0.8};
}

InspectorCardFrame::Look InspectorCardFrame::tintedLook(const QColor& color, double lineWidth)
{
    // Fill at 12% and border at 45% of the same colour, with the caller's line width.
    return {vexoWithOpacity(color, 0.12), vexoWithOpacity(color, 0.45), lineWidth};
}

InspectorCardFrame::InspectorCardFrame(int rowSpacing, Look look, QWidget* parent)
    : QWidget(parent)
    , look_(std::move(look))
    , rows_(new QVBoxLayout(this))
{
    // Every card pads its rows by kPadding (10) on each side and stacks them from the top.
    rows_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    rows_->setSpacing(rowSpacing);
    rows_->setAlignment(Qt::AlignTop);
    // The Maximum vertical policy keeps a card no taller than its content asks, leaving spare
    // height to the panel's stretch.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void InspectorCardFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(vexoContinuousRoundedRect(bounds, kCornerRadius), look_.fill);
    painter.setPen(QPen(look_.border, look_.lineWidth));
    painter.setBrush(Qt::NoBrush);
    // The border path lies inside the bounds, so the stroke is not cut off at the widget's edge.
    painter.drawPath(vexoInsideBorderPath(bounds, kCornerRadius, look_.lineWidth));
}

QLabel* inspectorLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool selectable)
{
    auto* label = new QLabel(parent);
    // Plain text, so a name containing < or & shows as typed rather than as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    keepCapitalMarks(*label);
    setInspectorLabelColor(label, color);
    if (selectable) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setCursor(Qt::IBeamCursor);
    }
    return label;
}

void setInspectorLabelColor(QLabel* label, const QColor& color)
{
    // Both WindowText and Text are set, covering both roles a label may draw its text with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QString inspectorText(const vexo::viewmodel::TreskStudioViewModel& model, std::string_view en, std::string_view tr)
{
    return QString::fromStdString(model.text(en, tr));
}

} // namespace vexo::app
