/*
 * Lays out a warning symbol above a wrapped plain-text message, centred vertically between two
 * stretches. The symbol is fixed at construction, and afterwards only the message changes, through
 * setMessage.
 */
#include "VexoTreskApp/Views/Pane/PaneErrorStateView.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"

namespace vexo::app {

PaneErrorStateView::PaneErrorStateView(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // The 24-point side margins keep wrapped lines off the pane's edges. There are no top or
    // bottom margins because the stretches already centre the column.
    column->setContentsMargins(24, 0, 24, 0);
    column->setSpacing(8);
    column->addStretch(1);

    // The box for 28 points is rounded up to whole pixels for the label's size, so the image is
    // never clipped.
    const double box = PaneChipButton::symbolBox(kSymbolPoints);
    symbol_ = new QLabel(this);
    symbol_->setFixedSize(static_cast<int>(std::ceil(box)), static_cast<int>(std::ceil(box)));
    // The image is rendered once, at the device pixel ratio the widget has during construction.
    symbol_->setPixmap(QPixmap::fromImage(VexoSymbols::image(QStringLiteral("exclamationmark.triangle.fill"), box,
                                                             TreskVisualStyle::warning(), devicePixelRatioF())));
    column->addWidget(symbol_, 0, Qt::AlignHCenter);

    message_ = new QLabel(this);
    // The message may quote a file name: never markup.
    message_->setTextFormat(Qt::PlainText);
    // Wrapping lets a long message break over several lines instead of asking the pane for more
    // width.
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    message_->setFont(vexoSystemFont(VexoTextStyle::callout));
    QPalette palette = message_->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textSecondary());
    message_->setPalette(palette);
    column->addWidget(message_);
    column->addStretch(1);
}

void PaneErrorStateView::setMessage(const QString& message) { message_->setText(message); }

} // namespace vexo::app
