// Checks of rendered pictures: pixel probes with a tolerance and golden PNGs kept beside the tests.
//
// Goldens are rewritten only when VEXO_UPDATE_GOLDENS=1 is set. A mismatch leaves the actual picture and a
// difference picture in the build folder's golden-failures folder.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace vexo::test {

// The widget painted into a transparent premultiplied image of its own size (device pixel ratio 1).
QImage renderWidget(QWidget& widget);

// The pixel as a straight (not premultiplied) colour.
QColor pixelAt(const QImage& image, QPoint point);

// Each channel of the pixel (straight colour, alpha included) within `tolerance` of `expected` (0-255 steps).
::testing::AssertionResult pixelNear(const QImage& image, QPoint point, const QColor& expected, int tolerance = 3);
// Only the alpha, as a fraction.
::testing::AssertionResult alphaNear(const QImage& image, QPoint point, double expected, double tolerance = 0.02);

// The picture against the golden `name`.png in `goldenDir`; a channel difference up to 2 passes.
::testing::AssertionResult matchesGolden(const QImage& actual, const QString& goldenDir, const QString& name,
                                         const QString& outputDir);

// Pictures in a grid with a caption under each, on the given ground: a contact sheet for a person to look at.
struct SheetCell {
    QImage picture;
    QString caption;
};
QImage contactSheet(const std::vector<SheetCell>& cells, int columns, const QColor& ground, const QColor& text,
                    int cellWidth, int captionHeight);

} // namespace vexo::test
