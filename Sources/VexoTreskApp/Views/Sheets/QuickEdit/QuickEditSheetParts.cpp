/*
 * Paints the unsaved-changes dot and the rounded frame that holds the editor. The frame lays the
 * editor out edge to edge and paints the dark ground behind it. On each resize it gives the editor
 * a rounded mask and stretches a border widget over it. That border widget ignores the mouse and
 * is raised above the editor, so the outline covers the text and the scroll bar. The ground, the
 * mask and the border all take their shape from roundedShape with kRadius, the border's radius
 * reduced by half its pen width.
 */
#include "VexoTreskApp/Views/Sheets/QuickEdit/QuickEditSheetParts.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace {

// The same radius is used on both axes, so the corners are circular.
QPainterPath roundedShape(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Drawn over the editor, so the border stays above the text and the scroll bar.
class EditorBorder : public QWidget {
public:
    explicit EditorBorder(QWidget* parent) : QWidget(parent)
    {
        // Clicks and the wheel pass through to the editor beneath, and Tab never stops on the
        // overlay.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the rectangle is inset by half the width and the radius
        // reduced by the same amount. This keeps the stroke inside the frame's shape: with a width
        // of 0.9, the inset is 0.45 and the radius 8.55.
        const double half = QuickEditEditorFrame::kBorderWidth / 2;
        painter.setPen(QPen(VexoGlassTokens::borderSubtle(), QuickEditEditorFrame::kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedShape(QRectF(rect()).adjusted(half, half, -half, -half),
                                      QuickEditEditorFrame::kRadius - half));
    }
};

} // namespace

QuickEditDirtyDot::QuickEditDirtyDot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unsavedDot"));
    setFixedSize(kSide, kSide);
}

void QuickEditDirtyDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(vexo::app::TreskVisualStyle::warning());
    // The circle fills the whole fixed square, kSide by kSide.
    painter.drawEllipse(QRectF(0, 0, kSide, kSide));
}

QuickEditEditorFrame::QuickEditEditorFrame(QWidget* editor, QWidget* parent)
    : QWidget(parent), editor_(editor), border_(new EditorBorder(this))
{
    setObjectName(QStringLiteral("quickEditFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    // addWidget makes the editor a child of the frame after the border, which puts the editor on
    // top, so the border is raised again.
    border_->raise();
}

QColor QuickEditEditorFrame::groundColor() { return QColor::fromRgbF(0, 0, 0, 0.36f); }

void QuickEditEditorFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groundColor());
    // Only the ground is painted here. The outline comes from the border overlay, which sits above
    // the editor.
    painter.drawPath(roundedShape(QRectF(rect()), kRadius));
}

void QuickEditEditorFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The border follows the frame's whole rectangle and is raised again to stay above the editor.
    border_->setGeometry(rect());
    border_->raise();
    // The editor (its scroll bar too) stays inside the rounded corners.
    editor_->setMask(QRegion(roundedShape(QRectF(rect()), kRadius).toFillPolygon().toPolygon()));
}
