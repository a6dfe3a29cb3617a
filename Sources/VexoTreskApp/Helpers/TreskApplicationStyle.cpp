/*
 * Builds the program's style as a proxy over Fusion that re-measures and redraws only scroll bars,
 * plus a palette taken from the titlebar's dark palette with a blue highlight. The scroll bar's
 * geometry is worked out in subControlRect, and both hit testing and painting go through it, so
 * the drawn handle sits inside the clickable one. install hands both the style and the palette to
 * the application.
 */
#include "VexoTreskApp/Helpers/TreskApplicationStyle.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

#include <algorithm>

#include "VexoKitUI/Design/VexoUnifiedTitlebar.h"

namespace vexo::app::TreskApplicationStyle {

namespace {

// Thickness of every scroll bar in pixels. The slider rect is drawn inset by kHandleInset on each
// side, which leaves a 6 px handle.
constexpr int kScrollBarExtent = 10;
constexpr double kHandleInset = 2;

QColor whiteAt(double opacity)
{
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Fusion draws the frames and the controls; the palette colours them, and the scroll bars are the slim
// glass handles of the panes, with no arrows and no light groove.
class GlassStyle : public QProxyStyle {
public:
    GlassStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    // Every polished palette is replaced by this file's palette, so widgets do not take the
    // desktop's colours.
    void polish(QPalette& shown) override { shown = palette(); }
    using QProxyStyle::polish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_ScrollBarExtent) {
            return kScrollBarExtent;
        }
        if (metric == PM_ScrollBarSliderMin) {
            return 24;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const QRect groove = bar->rect;
        const int length = horizontal ? groove.width() : groove.height();
        const int range = bar->maximum - bar->minimum;
        const int minimum = pixelMetric(PM_ScrollBarSliderMin, option, widget);
        // The handle length is length × pageStep / (range + pageStep), then clamped. A 200 px
        // groove with range 800 and page step 200 gives 40 px. The handle is never shorter than 24
        // px (or the groove, if the groove is shorter), and it fills the whole groove when nothing
        // scrolls. The qint64 keeps the product from overflowing.
        const int handle = range <= 0 ? length
                                      : std::clamp(static_cast<int>(static_cast<qint64>(length) * bar->pageStep
                                                                    / (range + bar->pageStep)),
                                                   std::min(minimum, length), length);
        // The handle's offset along the groove is spread over the free length−handle pixels, and
        // it is reversed when upsideDown is set.
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle,
                                                  bar->upsideDown);
        const QRect slider = horizontal ? QRect(groove.left() + start, groove.top(), handle, groove.height())
                                        : QRect(groove.left(), groove.top() + start, groove.width(), handle);
        switch (part) {
        case SC_ScrollBarGroove: return groove;
        case SC_ScrollBarSlider: return slider;
        case SC_ScrollBarSubPage:
            return horizontal ? QRect(groove.left(), groove.top(), start, groove.height())
                              : QRect(groove.left(), groove.top(), groove.width(), start);
        case SC_ScrollBarAddPage:
            // The add page runs from just past the handle to the groove's end. With no arrows,
            // line buttons and any other part get an empty rect.
            return horizontal ? QRect(slider.right() + 1, groove.top(), groove.right() - slider.right(), groove.height())
                              : QRect(groove.left(), slider.bottom() + 1, groove.width(), groove.bottom() - slider.bottom());
        default: return {};
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
                                     const QWidget* widget) const override
    {
        if (control != CC_ScrollBar) {
            return QProxyStyle::hitTestComplexControl(control, option, point, widget);
        }
        // Only the handle and the two pages can be hit; the groove itself and the arrows give
        // SC_None.
        for (SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
            if (subControlRect(control, option, part, widget).contains(point)) {
                return part;
            }
        }
        return SC_None;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The handle is brightened when the pointer is over the bar or the handle is the active
        // part.
        const bool hot = (bar->state & State_MouseOver) != 0 || (bar->activeSubControls & SC_ScrollBarSlider) != 0;
        const QRectF handle = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                                  .adjusted(kHandleInset, kHandleInset, -kHandleInset, -kHandleInset);
        // A radius of half the shorter side rounds the ends into a pill.
        const double radius = std::min(handle.width(), handle.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(whiteAt(hot ? 0.42 : 0.26));
        painter->drawRoundedRect(handle, radius, radius);
        painter->restore();
    }
};

} // namespace

QPalette palette()
{
    QPalette shown = VexoUnifiedTitlebar::darkPalette();
    // The glass accent marks the current entry of a menu or list, with white text on it.
    shown.setColor(QPalette::Highlight, QColor(0x1F, 0x6F, 0xB8));
    shown.setColor(QPalette::HighlightedText, Qt::white);
    return shown;
}

// Returned without a parent; install passes it to QApplication, which takes it over.
QStyle* makeStyle() { return new GlassStyle; }

void install()
{
    QApplication::setStyle(makeStyle());
    QApplication::setPalette(palette());
}

} // namespace vexo::app::TreskApplicationStyle
