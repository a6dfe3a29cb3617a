// Text read on the glass, measured from drawn pixels: secondary and muted text under 18 px at 4.5:1 on every
// palette's ground stops (and on the first glass card), disabled labels (ribbon items, a disabled confirming
// button such as the shelf's "Move Here", a disabled glass button) at 3:1.
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Views/Ribbon/RibbonActionButton.h"

namespace {

double contrastLuminance(const QColor& color)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = contrastLuminance(a), lb = contrastLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of the picture that stands out most from `ground`: the ink of the text drawn on it.
QColor strongestInk(const QImage& image, const QColor& ground)
{
    QColor best = ground;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (contrastRatio(pixel, ground) > contrastRatio(best, ground)) {
                best = pixel;
            }
        }
    }
    return best;
}

// The widget drawn over an opaque ground.
QImage drawnOver(QWidget& widget, const QColor& ground)
{
    widget.ensurePolished();
    widget.resize(widget.sizeHint());
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The label's contrast on a button's body: the body's colour at `bodyPoint`, the ink searched inside the
// button's rounded edge only (the ground at its corners is no ink).
double labelContrast(const QImage& drawn, QPoint bodyPoint)
{
    const QColor body = drawn.pixelColor(bodyPoint);
    const QImage inside = drawn.copy(drawn.rect().adjusted(8, 4, -8, -4));
    return contrastRatio(strongestInk(inside, body), body);
}

QColor overGround(const QColor& ground, const QColor& layer)
{
    const double a = layer.alphaF();
    return QColor::fromRgbF(static_cast<float>(ground.redF() * (1 - a) + layer.redF() * a),
                            static_cast<float>(ground.greenF() * (1 - a) + layer.greenF() * a),
                            static_cast<float>(ground.blueF() * (1 - a) + layer.blueF() * a));
}

TEST(TextContrast, SecondaryAndMutedCaptionsReadOnEveryGroundStop)
{
    const struct {
        const char* name;
        QColor color;
        bool onCard; // also on the first glass card
    } tokens[] = {
        {"textSecondary", VexoGlassTokens::textSecondary(), true},
        {"textMuted", VexoGlassTokens::textMuted(), true},
    };
    QLabel label(QStringLiteral("EHFT LIZ 0123 — free · ext4"));
    // Caption size, well under 18 px.
    label.setFont(vexoSystemFont(10.5));
    label.setAutoFillBackground(false);
    for (const auto& token : tokens) {
        QPalette palette = label.palette();
        palette.setColor(QPalette::WindowText, token.color);
        label.setPalette(palette);
        for (VexoProductPalette product : VexoProductPalettes::allCases()) {
            const auto stops = VexoProductPalettes::groundStops(product);
            for (const QColor& stop : {stops.topLeft, stops.middle, stops.bottomRight}) {
                std::vector<QColor> grounds = {stop};
                if (token.onCard) {
                    grounds.push_back(overGround(stop, VexoGlassTokens::surface1()));
                }
                for (const QColor& ground : grounds) {
                    const QColor ink = strongestInk(drawnOver(label, ground), ground);
                    EXPECT_GE(contrastRatio(ink, ground), 4.5)
                        << token.name << " on " << ground.name().toStdString() << " ("
                        << VexoProductPalettes::rawValue(product) << ")";
                }
            }
        }
    }
}

TEST(TextContrast, DisabledLabelsKeepThreeToOne)
{
    const QColor ground = vexo::app::test::windowTestGround();
    const QColor lightGround = VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).topLeft;

    // A disabled ribbon item: its label against the item's own faded fill.
    vexo::app::RibbonActionButton ribbon(QStringLiteral("doc.on.doc"), QStringLiteral("Copy To"));
    ribbon.setEnabled(false);
    for (const QColor& under : {ground, lightGround}) {
        const QImage drawn = drawnOver(ribbon, under);
        EXPECT_GE(labelContrast(drawn, QPoint(3, drawn.height() / 2)), 3.0) << under.name().toStdString();
    }

    // A disabled confirming button ("Move Here" on an empty shelf): dark label on the faded white body.
    VexoStyledButton primary(QStringLiteral("Move Here"), VexoPrimaryButtonStyle{});
    primary.setEnabled(false);
    for (const QColor& under : {ground, lightGround}) {
        const QImage drawn = drawnOver(primary, under);
        EXPECT_GE(labelContrast(drawn, QPoint(drawn.width() / 2, 3)), 3.0) << under.name().toStdString();
    }

    // A disabled glass button.
    VexoStyledButton glass(QStringLiteral("Copy Here"), VexoGlassButtonStyle{false});
    glass.setEnabled(false);
    for (const QColor& under : {ground, lightGround}) {
        const QImage drawn = drawnOver(glass, under);
        EXPECT_GE(labelContrast(drawn, QPoint(drawn.width() / 2, 3)), 3.0) << under.name().toStdString();
    }
}

} // namespace
