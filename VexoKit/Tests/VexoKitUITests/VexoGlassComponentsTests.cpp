/*
 * Renders the kit's glass widgets offscreen over a known ground and checks single pixels against
 * colours built from the palette and glass tokens. Each expectation is a token composited over
 * that ground, never a stored picture. The test support helpers do the rendering, compositing and
 * tolerant pixel comparison, and brighter and mostSaturated below add coarser colour checks. The
 * tests cover the gradient ground, the card, the styled button's states, press animation, elision,
 * hit shape and leading widget, the toast banner, the symbol images, the input field frame, and
 * the geometry and font helpers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "DesignTestSupport.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"

namespace {

using vexo::test::over;
using vexo::test::pixelAt;
using vexo::test::pixelNear;
using vexo::test::renderOver;

// Opaque dark ground under the translucent widgets. Every expected colour for them is a token
// composited over it, so changing it moves every expectation but not the tests' logic.
const QColor kGround(30, 24, 60);

// Compares channel sums with a margin of 6, so two pixels that differ only by rounding count as
// equally bright. For example, sums of 300 and 305 give false, while 300 and 307 give true.
bool brighter(const QColor& a, const QColor& b) { return a.red() + a.green() + a.blue() > b.red() + b.green() + b.blue() + 6; }

TEST(VexoGroundBackground, GradientInUnitSpaceAndGlowAtTheTopLeft)
{
    VexoGroundBackground ground(VexoProductPalette::deepViolet);
    ground.resize(1200, 600);
    // Rendered over black, so any pixel the ground left transparent would show as black and fail
    // the colour checks.
    const QImage image = renderOver(ground, Qt::black);
    const auto stops = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet);
    // Beyond the glow's reach (520) the corners show the gradient alone.
    EXPECT_TRUE(pixelNear(image, {1199, 0}, stops.middle, 2));
    EXPECT_TRUE(pixelNear(image, {0, 599}, stops.middle, 2));
    EXPECT_TRUE(pixelNear(image, {1199, 599}, stops.bottomRight, 2));
    // The centre shows the middle stop even at a 2:1 aspect. The gradient's coordinates scale with
    // width and height separately, so the middle stop stays at the middle whatever the shape.
    EXPECT_TRUE(pixelNear(image, {600, 300}, stops.middle, 2));
    // The top left is the first stop under the glow's white at 0.09.
    EXPECT_TRUE(pixelNear(image, {0, 0}, over(stops.topLeft, QColor(255, 255, 255, 23)), 2));
    // The ground must let clicks through to the widgets beneath it.
    EXPECT_TRUE(ground.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(VexoGroundBackground, APartRepaintedShowsTheWholePaintsPixelsAndASizeOrPaletteChangePaintsAnew)
{
    VexoGroundBackground ground(VexoProductPalette::deepViolet);
    ground.resize(1200, 600);
    const QImage whole = renderOver(ground, Qt::black);
    // A repaint of one band, as a list above it asks for on each key.
    QImage part(ground.size(), QImage::Format_ARGB32_Premultiplied);
    // Filled black like the whole render, so the crops compare equal only if the band's own pixels
    // match.
    part.fill(Qt::black);
    const QRect band(300, 100, 500, 250);
    // QWidget::render places the source region's top left at the target offset, so the band lands
    // at the same coordinates it has in the whole picture.
    ground.render(&part, band.topLeft(), QRegion(band));
    // Equal crops show the gradient is laid out against the whole widget and not against the
    // exposed rect. Laid out against the band, its colours would shift.
    EXPECT_EQ(part.copy(band), whole.copy(band));

    // Halved in size, the new bottom right must show the last stop. A layout kept from 1200 × 600
    // would put the middle stop near (599, 299), since that point was the old centre.
    ground.resize(600, 300);
    const auto stops = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet);
    EXPECT_TRUE(pixelNear(renderOver(ground, Qt::black), {599, 299}, stops.bottomRight, 2)) << "laid out for the new size";
    // A palette change alone must also repaint with the new stops.
    ground.setGroundPalette(VexoProductPalette::deepEmerald);
    EXPECT_TRUE(pixelNear(renderOver(ground, Qt::black), {599, 299},
                          VexoProductPalettes::groundStops(VexoProductPalette::deepEmerald).bottomRight, 2));
}

TEST(VexoGlassCard, FillAndInsideBorder)
{
    auto* content = new QWidget;
    content->setFixedSize(100, 40);
    // The geometry checked below shows the first argument acting as padding on every side: 100 ×
    // 40 content plus 10 on each side gives 120 × 60.
    VexoGlassCard card(10, 12, content);
    card.resize(card.sizeHint());
    // ASSERT, because every pixel position below assumes 120 × 60.
    ASSERT_EQ(card.size(), QSize(120, 60));
    const QImage image = renderOver(card, kGround);
    EXPECT_EQ(content->geometry(), QRect(10, 10, 100, 40));
    const QColor fill = over(kGround, VexoGlassTokens::surface1());
    // (60, 30) is the card's centre, under the content widget. A plain QWidget child paints no
    // background, so the card's fill shows through.
    EXPECT_TRUE(pixelNear(image, {60, 30}, fill, 1));
    // The 1-px border is the outermost pixel column and row, over the fill; nothing lies outside the card.
    EXPECT_TRUE(pixelNear(image, {0, 30}, over(fill, VexoGlassTokens::borderSubtle()), 2));
    EXPECT_TRUE(pixelNear(image, {60, 59}, over(fill, VexoGlassTokens::borderSubtle()), 2));
    // One pixel in, only the fill remains. This shows the border is exactly 1 px and is drawn
    // inside the card's bounds.
    EXPECT_TRUE(pixelNear(image, {1, 30}, fill, 1));
    // Continuous corners: the very corner pixel is ground.
    EXPECT_TRUE(pixelNear(image, {0, 0}, kGround, 1));
}

// The rendered picture together with the size it was rendered at, so tests can compare sizes
// across states.
struct ButtonLook {
    QImage image;
    QSize size;
};

// Sizes the button to its hint and optionally presses it at its centre. By default it also jumps
// the press animation to its end, so the picture shows the settled pressed look and not a frame
// part way through. No release is sent, so the button is still down when rendered.
ButtonLook pressAndRender(VexoStyledButton& button, bool press, bool finishAnimation = true)
{
    button.resize(button.sizeHint());
    if (press) {
        vexo::test::sendMouse(button, QEvent::MouseButtonPress, QPoint(button.width() / 2, button.height() / 2));
        if (finishAnimation) {
            // Setting the current time to the duration gives the animation's final value without
            // running the event loop.
            button.pressAnimation().setCurrentTime(button.pressAnimation().duration());
        }
    }
    return {renderOver(button, kGround), button.size()};
}

TEST(VexoStyledButton, GlassStates)
{
    // Pressing changes only the opacity the whole button is drawn at (0.78), never the tokens.
    // Only the active flag swaps the surface and border tokens.
    const struct {
        const char* label;
        bool active;
        bool pressed;
        QColor fill;
        QColor border;
        double opacity;
    } cases[] = {
        {"normal", false, false, VexoGlassTokens::surface2(), VexoGlassTokens::borderSubtle(), 1},
        {"pressed", false, true, VexoGlassTokens::surface2(), VexoGlassTokens::borderSubtle(), 0.78},
        {"active", true, false, VexoGlassTokens::surface3(), VexoGlassTokens::borderStrong(), 1},
        {"active pressed", true, true, VexoGlassTokens::surface3(), VexoGlassTokens::borderStrong(), 0.78},
    };
    QSize normalSize;
    for (const auto& c : cases) {
        VexoStyledButton button("Refresh", VexoGlassButtonStyle{c.active});
        const auto look = pressAndRender(button, c.pressed);
        EXPECT_EQ(button.isDown(), c.pressed) << c.label;
        // The first case's size becomes the reference, so pressing or activating a glass button
        // must neither grow nor shrink it.
        if (normalSize.isEmpty()) {
            normalSize = look.size;
        }
        EXPECT_EQ(look.size, normalSize) << c.label;
        const int middle = look.size.height() / 2;
        // Inside the left padding: the fill only; the outermost column: the border over the fill.
        const QColor fill = over(kGround, c.fill, c.opacity);
        EXPECT_TRUE(pixelNear(look.image, {4, middle}, fill, 1)) << c.label;
        // The border is flattened over the fill before the opacity is applied. This matches a
        // button painted whole and then dimmed, rather than each layer dimmed on its own.
        QColor borderOverFill = over(over(kGround, c.fill), c.border);
        const QColor expectedEdge = over(kGround, borderOverFill, c.opacity);
        EXPECT_TRUE(pixelNear(look.image, {0, middle}, expectedEdge, 2)) << c.label;
        // The label shows in the primary text colour somewhere in the middle.
        bool light = false;
        // Scans the middle row inside the 11-px margins and stops at the first pixel lighter than
        // 150, which is taken as label ink.
        for (int x = 11; x < look.size.width() - 11 && !light; ++x) {
            light = pixelAt(look.image, {x, middle}).lightness() > 150;
        }
        EXPECT_TRUE(light) << c.label;
    }
}

TEST(VexoStyledButton, PrimaryPressShrinksAndDims)
{
    VexoStyledButton normal("Save", VexoPrimaryButtonStyle{});
    const auto up = pressAndRender(normal, false);
    const int middle = up.size.height() / 2;
    // The primary fill is white at alpha 245 (0.96 × 255 = 244.8). At rest the edge column shows
    // that same fill, so this style draws no separate border colour.
    const QColor white96 = over(kGround, QColor(255, 255, 255, 245));
    EXPECT_TRUE(pixelNear(up.image, {4, middle}, white96, 1));
    EXPECT_TRUE(pixelNear(up.image, {0, middle}, white96, 1));

    VexoStyledButton pressed("Save", VexoPrimaryButtonStyle{});
    const auto down = pressAndRender(pressed, true);
    // The pressed size hint is unchanged, so the shrink is drawn and not laid out.
    EXPECT_EQ(down.size, up.size);
    EXPECT_DOUBLE_EQ(pressed.pressProgress(), 1);
    EXPECT_TRUE(pixelNear(down.image, {4, middle}, over(kGround, QColor(255, 255, 255, 209)), 1));
    // Scaled by 0.98 round the centre: the left edge moves in by 1 % of the width.
    const double inset = up.size.width() * 0.01;
    // With the width at its hint the inset exceeds half a pixel. Column 0 therefore falls partly
    // outside the scaled shape and shows more dark ground than column 2, which is what the
    // brighter check relies on.
    EXPECT_GT(inset, 0.5);
    EXPECT_TRUE(brighter(pixelAt(down.image, {2, middle}), pixelAt(down.image, {0, middle})));

    // Half way through the ease-out the fill is already past half way.
    VexoStyledButton halfway("Save", VexoPrimaryButtonStyle{});
    halfway.resize(halfway.sizeHint());
    vexo::test::sendMouse(halfway, QEvent::MouseButtonPress, QPoint(halfway.width() / 2, middle));
    halfway.pressAnimation().setCurrentTime(60);
    // With an ease-out curve, progress above 0.6 at the halfway time means the motion is
    // front-loaded. Linear timing would give 0.5.
    EXPECT_GT(halfway.pressProgress(), 0.6);
    EXPECT_LT(halfway.pressProgress(), 1);
    vexo::test::sendMouse(halfway, QEvent::MouseButtonRelease, QPoint(halfway.width() / 2, middle));
    halfway.pressAnimation().setCurrentTime(halfway.pressAnimation().duration());
    // After the release, running the animation to its end must give exactly 0. The release
    // therefore returns the press to rest rather than leaving it at its pressed value.
    EXPECT_DOUBLE_EQ(halfway.pressProgress(), 0);
}

TEST(VexoStyledButton, OneLineElidedAndHitWithinTheShape)
{
    VexoStyledButton button("A rather long label that will not fit", VexoGlassButtonStyle{false});
    // 90 px is narrower than the long label needs, which forces elision.
    button.resize(90, button.sizeHint().height());
    const QImage image = renderOver(button, kGround);
    // The text keeps to the padding: the last 11 columns hold no light label pixels.
    for (int x = button.width() - 10; x < button.width() - 1; ++x) {
        for (int y = 2; y < button.height() - 2; ++y) {
            EXPECT_LT(pixelAt(image, {x, y}).lightness(), 150) << x << "," << y;
        }
    }
    // A press in the very corner, outside the rounded shape, does not press it.
    vexo::test::sendMouse(button, QEvent::MouseButtonPress, QPoint(0, 0));
    EXPECT_FALSE(button.isDown());
    // (45, middle) is the centre of the 90-px button, well inside the rounded shape.
    vexo::test::sendMouse(button, QEvent::MouseButtonPress, QPoint(45, button.height() / 2));
    EXPECT_TRUE(button.isDown());
}

// Picks the pixel with the largest saturation × value product. A vivid tint beats grey pixels
// (saturation 0) and dark ones (value near 0). The first pixel seeds best, and ties keep the
// earlier pixel.
QColor mostSaturated(const QImage& image, const QRect& area)
{
    QColor best;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = pixelAt(image, {x, y});
            if (!best.isValid() || c.hsvSaturation() * c.value() > best.hsvSaturation() * best.value()) {
                best = c;
            }
        }
    }
    return best;
}

TEST(VexoStyledButton, ALeadingWidgetWidensTheButtonOnlyWhileShownAndSitsBeforeTheLabel)
{
    VexoStyledButton button("Save Caps", VexoPrimaryButtonStyle{});
    const QSize plain = button.sizeHint();
    auto* leading = new QWidget;
    leading->setFixedSize(10, 10);
    leading->hide();
    // The 5 shows up as the gap: a shown 10-px widget widens the hint by 10 + 5 = 15.
    button.setLeadingWidget(leading, 5);
    // While hidden, the leading widget adds nothing to the size hint.
    EXPECT_EQ(button.sizeHint(), plain);
    leading->show();
    EXPECT_EQ(button.sizeHint().width(), plain.width() + 15);
    button.resize(button.sizeHint());
    // Drawing a button that was never shown delivers its pending resize.
    vexo::test::renderOver(button, Qt::black);
    // At its ideal size the pair fills the padded label area: the widget starts at the left padding.
    EXPECT_EQ(leading->geometry(), QRect(14, (button.height() - 10) / 2, 10, 10));
    button.resize(button.sizeHint().width() + 40, button.sizeHint().height());
    vexo::test::renderOver(button, Qt::black);
    // Made 40 px wider, the widget and label pair is centred in the wider label area. Half of the
    // extra 40, that is 20, moves the widget from 14 to 34.
    EXPECT_EQ(leading->x(), 34);
    // The leading widget must not take clicks away from the button.
    EXPECT_TRUE(leading->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Passing nullptr removes the widget, and the hint returns to the plain one.
    button.setLeadingWidget(nullptr, 0);
    EXPECT_EQ(button.sizeHint(), plain);
}

TEST(VexoToastBanner, SymbolColourAndVerbatimText)
{
    const struct {
        bool isError;
        QColor symbol;
        QColor notSymbol;
    } cases[] = {
        {true, VexoGlassTokens::warning(), VexoGlassTokens::success()},
        {false, VexoGlassTokens::success(), VexoGlassTokens::warning()},
    };
    for (const auto& c : cases) {
        VexoToastBanner toast("Copied 3 items", c.isError);
        toast.adjustSize();
        const QImage image = renderOver(toast, kGround);
        const QRect capsule = toast.capsuleRect();
        // Searches a 16-px-wide strip starting 16 px into the capsule and 4 px in from its top and
        // bottom. mostSaturated picks the symbol's tint out of the antialiased edges and the dark
        // capsule.
        const QColor symbol = mostSaturated(image, QRect(capsule.left() + 16, capsule.top() + 4, 16, capsule.height() - 8));
        // Each channel must be within 12 of the token. That is loose enough for antialiasing and
        // tight enough that the warning and success tokens cannot both match.
        auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 12 && std::abs(a.green() - b.green()) <= 12 && std::abs(a.blue() - b.blue()) <= 12;
        };
        EXPECT_TRUE(near(symbol, c.symbol)) << c.isError << " " << symbol.name().toStdString();
        EXPECT_FALSE(near(symbol, c.notSymbol)) << c.isError;
        // Inside the capsule's padding: black at 0.84 over the ground.
        EXPECT_TRUE(pixelNear(image, {capsule.left() + 10, capsule.center().y()}, over(kGround, QColor(0, 0, 0, 214)), 2));
        EXPECT_TRUE(toast.testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // Markup must show as typed. The message is kept verbatim and the label uses plain text, so
    // its width covers all eight characters and not a bold x.
    VexoToastBanner markup("<b>x</b>", false);
    markup.adjustSize();
    EXPECT_EQ(markup.message(), "<b>x</b>");
    const auto* label = markup.findChildren<QLabel*>().last();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const QFontMetricsF metrics(label->font());
    // The −1 allows for rounding between the fractional advance and the integer size hint.
    EXPECT_GE(label->sizeHint().width(), metrics.horizontalAdvance("<b>x</b>") - 1);
}

TEST(VexoSymbols, KnownNamesDrawTintedAndUnknownNamesNothing)
{
    // Size 20 at a device pixel ratio of 2 gives a 40 × 40 image that still draws at 20 logical
    // pixels.
    const QImage check = VexoSymbols::image("checkmark.circle.fill", 20, QColor(62, 230, 168), 2);
    ASSERT_EQ(check.size(), QSize(40, 40));
    EXPECT_DOUBLE_EQ(check.devicePixelRatio(), 2);
    EXPECT_TRUE(pixelNear(check, {6, 20}, QColor(62, 230, 168), 2)); // the disc
    EXPECT_EQ(pixelAt(check, {0, 0}).alpha(), 0);
    // The same arguments give the same cacheKey, so the second call returns an image sharing the
    // first one's pixel data rather than a fresh drawing.
    EXPECT_EQ(VexoSymbols::image("checkmark.circle.fill", 20, QColor(62, 230, 168), 2).cacheKey(), check.cacheKey());
    // An unknown name gives a null image, not a placeholder drawing.
    EXPECT_TRUE(VexoSymbols::image("no.such.symbol", 20, Qt::white).isNull());
    EXPECT_FALSE(VexoSymbols::contains("no.such.symbol"));
    EXPECT_TRUE(VexoSymbols::contains("exclamationmark.triangle.fill"));
    for (const char* name : {"gauge.with.dots.needle.33percent", "exclamationmark.octagon.fill", "chevron.down",
                             "chevron.right", "safari", "qrcode", "key.fill"}) {
        SCOPED_TRACE(name);
        const QImage drawn = VexoSymbols::image(name, 24, Qt::white);
        ASSERT_FALSE(drawn.isNull());
        int inked = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                inked += pixelAt(drawn, {x, y}).alpha() > 128 ? 1 : 0;
            }
        }
        // More than 20 pixels above half opacity is a low bar that only catches an empty or nearly
        // empty drawing.
        EXPECT_GT(inked, 20);
    }
}

TEST(VexoGlassInputField, SurfaceBorderAndTextMargins)
{
    auto* field = new QLineEdit;
    field->setText("name@example.org");
    // The returned frame is owned here. The field's own frame is turned off and its margins and
    // text colour are set, as checked next.
    std::unique_ptr<QWidget> frame(vexoGlassInputField(field, 9, 10, 6));
    frame->resize(220, frame->sizeHint().height());
    EXPECT_FALSE(field->hasFrame());
    // The second and third arguments appear as the horizontal (10) and vertical (6) text margins.
    EXPECT_EQ(field->textMargins(), QMargins(10, 6, 10, 6));
    EXPECT_EQ(field->palette().color(QPalette::Text), VexoGlassTokens::textPrimary());
    const QImage image = renderOver(*frame, kGround);
    const int middle = frame->height() / 2;
    const QColor fill = over(kGround, VexoGlassTokens::surface2());
    EXPECT_TRUE(pixelNear(image, {4, middle}, fill, 1));
    EXPECT_TRUE(pixelNear(image, {0, middle}, over(fill, VexoGlassTokens::borderSubtle()), 2));
    // Also checked 4 px in from the right, so the fill spans the full 220-px width and not just
    // the text.
    EXPECT_TRUE(pixelNear(image, {frame->width() - 4, middle}, fill, 1));
}

TEST(VexoDesignGeometry, ContinuousCornersAndCapsules)
{
    const QRectF rect(0, 0, 100, 60);
    const QPainterPath smooth = vexoContinuousRoundedRect(rect, 10);
    // The straight top edge stops about 1.53 × radius before each corner, where a circular corner would
    // still be straight for another half radius; the curve crosses the diagonal where a circle would.
    ASSERT_GT(smooth.elementCount(), 2);
    EXPECT_NEAR(smooth.elementAt(0).x, 15.2866, 1e-3);
    EXPECT_NEAR(smooth.elementAt(1).x, 100 - 15.2866, 1e-3);
    EXPECT_DOUBLE_EQ(smooth.elementAt(1).y, 0);
    EXPECT_TRUE(smooth.contains(QPointF(3.2, 3.2)));
    EXPECT_FALSE(smooth.contains(QPointF(2.6, 2.6)));
    EXPECT_EQ(smooth.boundingRect(), rect);
    // Where the smooth corner cannot fit, circular corners of the radius.
    QPainterPath circular;
    circular.setFillRule(Qt::WindingFill);
    circular.addRoundedRect(rect, 25, 25);
    // For example, at radius 25 a short side of 60 would need about 2 × 1.53 × 25 ≈ 76, which does
    // not fit, so the result equals the plain winding-fill rounded rect element for element. At
    // radius 10 it needs about 30.6, which fits.
    EXPECT_EQ(vexoContinuousRoundedRect(rect, 25), circular);
    // A radius of half the short side or more makes a capsule.
    const QPainterPath capsule = vexoContinuousRoundedRect(rect, 40);
    EXPECT_EQ(capsule.boundingRect(), rect);
    // (30, 1) lies just under the straight top edge, and (2, 5) lies outside the rounded end.
    EXPECT_TRUE(capsule.contains(QPointF(30, 1)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 5)));
    // A border stroked inside stays within the bounds.
    QPainterPathStroker stroker;
    stroker.setWidth(1);
    // A 1-wide stroke extends 0.5 to each side of its path, so staying within bounds means the
    // border path is inset by at least half the width.
    const QRectF border = stroker.createStroke(vexoInsideBorderPath(rect, 10, 1)).boundingRect();
    EXPECT_GE(border.left(), -1e-9);
    EXPECT_LE(border.right(), 100 + 1e-9);
    // Fonts in logical pixels, fractional sizes kept.
    EXPECT_NEAR(QFontInfo(vexoSystemFont(12.5)).pixelSize(), 12.5, 0.6);
    EXPECT_EQ(vexoSystemFont(13, QFont::DemiBold).weight(), QFont::DemiBold);
}

} // namespace
