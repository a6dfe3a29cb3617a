/*
 * Tests for the flow layout. A table checks the pure math: measure returns the size needed for a
 * proposed width, and place returns each child's top-left inside the given bounds. A second test
 * checks the QLayout wrapper on real widgets, using their size hints for its size hint,
 * height-for-width and geometry.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <limits>

#include "VexoKitUI/Design/VexoFlowLayout.h"

namespace {

// An infinite proposed width means no wrapping. The measured width is then the row's width, or 0
// with no children.
constexpr double kOpen = std::numeric_limits<double>::infinity();

TEST(VexoFlowLayout, MeasuringAndPlacing)
{
    const double spacing = 4, lineSpacing = 6;
    const struct {
        const char* label;
        std::vector<QSizeF> children;
        double proposedWidth;
        QRectF bounds;
        QSizeF measured;
        std::vector<QPointF> placed;
    } cases[] = {
        {"no children, finite width", {}, 100, QRectF(0, 0, 100, 50), {100, 0}, {}},
        {"no children, open width", {}, kOpen, QRectF(0, 0, 100, 50), {0, 0}, {}},
        {"open width: one row, no trailing spacing", {{10, 5}, {20, 8}, {30, 6}}, kOpen, QRectF(0, 0, 68, 8), {68, 8},
         {{0, 0}, {14, 0}, {38, 0}}},
        {"oversized child alone on its row, unshrunk", {{20, 5}, {60, 7}, {10, 5}}, 50, QRectF(0, 0, 50, 40),
         {50, 5 + 6 + 7 + 6 + 5}, {{0, 0}, {0, 11}, {0, 24}}},
        {"an oversized first child stays on the first row", {{60, 7}, {10, 5}}, 50, QRectF(0, 0, 50, 40), {50, 7 + 6 + 5},
         {{0, 0}, {0, 13}}},
        {"0.3 past the edge: wrapped when measuring, not when placing", {{30, 5}, {16.3, 5}}, 50, QRectF(0, 0, 50, 20),
         {50, 16}, {{0, 0}, {34, 0}}},
        {"0.6 past the edge wraps both times", {{30, 5}, {16.6, 5}}, 50, QRectF(0, 0, 50, 20), {50, 16},
         {{0, 0}, {0, 11}}},
        {"second row at min y + tallest + line spacing", {{30, 8}, {25, 3}, {30, 5}}, 70, QRectF(10, 20, 70, 40),
         {70, 8 + 6 + 5}, {{10, 20}, {44, 20}, {10, 34}}},
    };
    // For example, with open width the row is 10 + 4 + 20 + 4 + 30 = 68 wide, and x positions step
    // by width plus spacing: 0, 14, 38. With 50 wide, 30 + 4 + 16.3 = 50.3 overflows by 0.3, which
    // measure wraps and place keeps on the row.
    for (const auto& c : cases) {
        EXPECT_EQ(VexoFlowLayoutMath::measure(c.children, c.proposedWidth, spacing, lineSpacing), c.measured) << c.label;
        EXPECT_EQ(VexoFlowLayoutMath::place(c.children, c.bounds, spacing, lineSpacing), c.placed) << c.label;
    }
}

class Fixed : public QWidget {
public:
    Fixed(int w, int h, QWidget* parent) : QWidget(parent), hint_(w, h) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

TEST(VexoFlowLayout, PlacesRealWidgetsAtTheirSizeHints)
{
    QWidget host;
    auto* layout = new VexoFlowLayout(8, 5, &host);
    Fixed* chips[] = {new Fixed(40, 20, &host), new Fixed(70, 24, &host), new Fixed(50, 20, &host)};
    for (auto* chip : chips) {
        layout->addWidget(chip);
    }
    // One row: 40 + 8 + 70 + 8 + 50 = 176 wide and as tall as the tallest chip, 24.
    EXPECT_EQ(layout->sizeHint(), QSize(40 + 8 + 70 + 8 + 50, 24));
    EXPECT_TRUE(layout->hasHeightForWidth());
    // At 130, 40 + 8 + 70 = 118 fits but adding 8 + 50 does not, so the third chip wraps: 24 + 5 +
    // 20 = 49.
    EXPECT_EQ(layout->heightForWidth(130), 24 + 5 + 20);
    host.resize(130, 60);
    layout->setGeometry(QRect(0, 0, 130, 60));
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(chips[1]->geometry(), QRect(48, 0, 70, 24));
    // The second row starts at the first row's height plus line spacing, 24 + 5 = 29.
    EXPECT_EQ(chips[2]->geometry(), QRect(0, 29, 50, 20));
}

} // namespace
