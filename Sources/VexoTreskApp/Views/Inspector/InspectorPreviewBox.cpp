/*
 * Wraps a read-only QTextEdit in a padded, rounded, translucent-black box whose height follows its
 * content. The kind fixes font, colour, wrapping and scroll-bar policy once in the constructor.
 * setText and every resize call fitHeight, which measures the document at the inner width and pins
 * the editor and the box to fixed heights up to heightCap. fittedWidth_ remembers the last
 * measured width so repeated resizes at the same width skip the work. setText resets it to -1 to
 * force a fresh measurement.
 */
#include "VexoTreskApp/Views/Inspector/InspectorPreviewBox.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"

namespace vexo::app {

InspectorPreviewBox::InspectorPreviewBox(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , editor_(new QTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding(), padding(), padding(), padding());
    layout->setSpacing(0);
    layout->addWidget(editor_);
    editor_->setReadOnly(true);
    editor_->setAcceptRichText(false);
    editor_->setUndoRedoEnabled(false);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Neither the editor nor its viewport fills a background, together with the transparent Base
    // colour below, so the box's own painted ground shows through.
    editor_->viewport()->setAutoFillBackground(false);
    editor_->setAutoFillBackground(false);
    editor_->document()->setDocumentMargin(0);
    const bool isText = kind_ == Kind::text;
    editor_->setFont(vexoMonospacedFont(isText ? 10.5 : 9.5));
    QPalette palette = editor_->palette();
    const QColor color = isText ? VexoGlassTokens::textPrimary() : VexoGlassTokens::textSecondary();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(palette);
    editor_->setLineWrapMode(isText ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    editor_->setWordWrapMode(isText ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    editor_->setHorizontalScrollBarPolicy(isText ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // The vertical policy is Fixed because fitHeight alone decides the height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void InspectorPreviewBox::setText(const QString& text)
{
    editor_->setPlainText(text);
    fittedWidth_ = -1;
    fitHeight();
}

QString InspectorPreviewBox::text() const { return editor_->toPlainText(); }

void InspectorPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // kGroundOpacity 0.32 becomes alpha lround(81.6) = 82.
    painter.fillPath(vexoContinuousRoundedRect(rect(), kCornerRadius), QColor(0, 0, 0, std::lround(255 * kGroundOpacity)));
}

void InspectorPreviewBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void InspectorPreviewBox::fitHeight()
{
    // The inner width is clamped to at least 1, so a widget that has not been laid out yet still
    // measures against a valid width.
    const int width = std::max(1, this->width() - 2 * padding());
    if (width == fittedWidth_) {
        return;
    }
    fittedWidth_ = width;
    QTextDocument* document = editor_->document();
    double contentHeight = 0;
    if (kind_ == Kind::text) {
        document->setTextWidth(width);
        contentHeight = document->size().height();
        // Text is first wrapped to the full inner width. Only if that is taller than the cap will
        // a vertical scroll bar appear, so the height is then remeasured at the narrower width the
        // text will actually get.
        if (contentHeight > heightCap()) {
            // The scroll bar takes its width from the text.
            document->setTextWidth(width - editor_->verticalScrollBar()->sizeHint().width());
            contentHeight = document->size().height();
        }
    } else {
        // Width -1 lays out each hex line at its full length. If the longest line is wider than
        // the box, the horizontal scroll bar's height is added so it does not cover the last line.
        document->setTextWidth(-1);
        contentHeight = document->size().height();
        if (document->idealWidth() > width) {
            contentHeight += editor_->horizontalScrollBar()->sizeHint().height();
        }
    }
    // For example, a text excerpt measuring 200 points is capped at 155, which makes the box 155 +
    // 2 × 8 = 171 points high.
    const int editorHeight = std::min(heightCap(), static_cast<int>(std::ceil(contentHeight)));
    editor_->setFixedHeight(editorHeight);
    setFixedHeight(editorHeight + 2 * padding());
}

} // namespace vexo::app
