// The bare symbol button: its size, where it paints, that changing the symbol shows, the dimming while held
// and that a click reports.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cmath>

#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"

namespace {

using vexo::test::pixelAt;
using vexo::test::renderWidget;

// The smallest rectangle holding every painted pixel.
QRect paintedBounds(const QImage& image)
{
    // An empty QRect unioned with each painted pixel grows to their bounding box, and stays empty
    // when nothing was painted.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Where the symbol is most opaque.
QPoint strongestPoint(const QImage& image)
{
    // Starts at (0,0) and replaces only on a strictly higher alpha, so ties keep the first pixel
    // in row-major order.
    QPoint strongest;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(image.pixel(strongest))) {
                strongest = QPoint(x, y);
            }
        }
    }
    return strongest;
}

int strongestAlpha(const QImage& image) { return qAlpha(image.pixel(strongestPoint(image))); }

// One sizing case: the symbol's box, an optional fixed side and the expected hint and box origin.
struct SizeCase {
    double box;
    int side; // 0: the button is the symbol's box
    QSize expectedHint;
    QPoint expectedOrigin; // where the symbol's box starts, on whole pixels
};

TEST(VexoSymbolButton, IsItsBoxOrTheGivenSideAndPaintsTheSymbolCentredOnWholePixels)
{
    // 13.65 rounds up to a 14-pixel hint. Centring 13 in 17 gives an offset of 2; in 20 it gives
    // 3.5, which lands on 4.
    const SizeCase cases[] = {
        {18, 0, QSize(18, 18), QPoint(0, 0)},
        {13.65, 0, QSize(14, 14), QPoint(0, 0)},
        {13, 17, QSize(17, 17), QPoint(2, 2)},
        {13, 20, QSize(20, 20), QPoint(4, 4)},
    };
    for (const SizeCase& testCase : cases) {
        SCOPED_TRACE(testCase.box);
        VexoSymbolButton button(QStringLiteral("xmark.circle.fill"), testCase.box, QColor(255, 0, 0));
        if (testCase.side > 0) {
            // A fixed side pins minimum and maximum to the same square.
            button.setFixedSide(testCase.side);
            EXPECT_EQ(button.minimumSize(), testCase.expectedHint);
            EXPECT_EQ(button.maximumSize(), testCase.expectedHint);
        }
        EXPECT_EQ(button.sizeHint(), testCase.expectedHint);
        button.resize(button.sizeHint());
        const QRect painted = paintedBounds(renderWidget(button));
        ASSERT_FALSE(painted.isEmpty());
        // The box is checked at its rounded-up size, the same rounding the hint uses.
        const int boxSide = static_cast<int>(std::ceil(testCase.box));
        EXPECT_TRUE(QRect(testCase.expectedOrigin, QSize(boxSide, boxSide)).contains(painted)) << painted.x()
                                                                                               << "," << painted.y();
        // The filled circle reaches from edge to edge of its box, so the centring shows in the painted bounds.
        EXPECT_LE(std::abs(painted.center().x() - (testCase.expectedOrigin.x() + boxSide / 2)), 1);
    }
}

TEST(VexoSymbolButton, ChangingTheSymbolOrColourChangesWhatIsPainted)
{
    VexoSymbolButton button(QStringLiteral("xmark.circle.fill"), 18, QColor(255, 0, 0));
    button.resize(button.sizeHint());
    const QImage cross = renderWidget(button);
    EXPECT_EQ(pixelAt(cross, strongestPoint(cross)), QColor(255, 0, 0));

    button.setSymbol(QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(button.symbolName(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(button.symbolColor(), QColor(255, 0, 0));
    // Only the glyph changed, but the render must differ.
    EXPECT_NE(renderWidget(button), cross);

    button.setSymbolColor(QColor(0, 0, 255));
    EXPECT_EQ(button.symbolColor(), QColor(0, 0, 255));
    const QImage blue = renderWidget(button);
    EXPECT_EQ(pixelAt(blue, strongestPoint(blue)), QColor(0, 0, 255));

    button.setSymbol(QStringLiteral("no.such.symbol"), QColor(0, 255, 0));
    // An unknown symbol name paints nothing, even with a new colour.
    EXPECT_TRUE(paintedBounds(renderWidget(button)).isEmpty());
}

TEST(VexoSymbolButton, HelpIsTheTooltipAndTheNameReadOut)
{
    VexoSymbolButton button(QStringLiteral("pin"), 13, QColor(255, 255, 255));
    button.setHelp(QStringLiteral("Pin the folder"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Pin the folder"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Pin the folder"));
    // With the help text cleared, the accessible name falls back to the symbol name.
    button.setHelp(QString());
    EXPECT_EQ(button.accessibleName(), QStringLiteral("pin"));
}

TEST(VexoSymbolButton, AClickReportsAndAPressDimsOnlyWhenAskedTo)
{
    VexoSymbolButton button(QStringLiteral("xmark.circle.fill"), 18, QColor(255, 255, 255));
    button.resize(button.sizeHint());
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // The centre of the 18-pixel button.
    const QPoint middle(9, 9);
    const int restingAlpha = strongestAlpha(renderWidget(button));

    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(button.isDown());
    // By default a held press does not dim the symbol.
    EXPECT_EQ(strongestAlpha(renderWidget(button)), restingAlpha);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(clicks.count(), 1);

    button.setPressedOpacity(0.6);
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, middle);
    // With a pressed opacity of 0.6 the strongest alpha scales to about 0.6 of resting, within 3
    // for rounding.
    EXPECT_NEAR(strongestAlpha(renderWidget(button)), restingAlpha * 0.6, 3);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_EQ(clicks.count(), 2);
    // Releasing restores the resting opacity.
    EXPECT_EQ(strongestAlpha(renderWidget(button)), restingAlpha);
}

} // namespace
