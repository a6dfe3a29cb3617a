/*
 * Checks for GUI tests that turn widgets into images and compare them. A widget is drawn into a
 * premultiplied ARGB image once its polish and layout are final. pixelAt reads colours back
 * unpremultiplied, and pixelNear and alphaNear use it to return gtest assertion results that carry
 * a message. matchesGolden compares an image with a PNG stored under a name. It either rewrites
 * that PNG when VEXO_UPDATE_GOLDENS is 1 or leaves the actual image and a diff image in a
 * golden-failures folder. contactSheet lays captioned pictures out in a grid for viewing.
 */
#include "TestSupport/Gui/ImageChecks.h"

#include <QDir>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace vexo::test {

QImage renderWidget(QWidget& widget)
{
    // Polishing and activating the layout first lets a widget that was never shown render with its
    // final style and child geometry.
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    // The transparent fill gives alpha 0 wherever the widget paints nothing.
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out the window background, so only what the widget and its
    // children paint reaches the image.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixelAt(const QImage& image, QPoint point)
{
    // For example, a stored premultiplied (64, 0, 0, 128) is unpremultiplied to about (127, 0, 0,
    // 128).
    const QRgb pixel = image.pixel(point);
    // pixel() hands out a premultiplied image's values as they are stored.
    return QColor::fromRgba(image.pixelFormat().premultiplied() == QPixelFormat::Premultiplied ? qUnpremultiply(pixel)
                                                                                                  : pixel);
}

::testing::AssertionResult pixelNear(const QImage& image, QPoint point, const QColor& expected, int tolerance)
{
    // A probe outside the image fails with its coordinates instead of reading a pixel.
    if (!image.rect().contains(point)) {
        return ::testing::AssertionFailure() << "probe (" << point.x() << ", " << point.y() << ") outside the image";
    }
    const QColor actual = pixelAt(image, point);
    // Alpha is compared like the colour channels, each against the tolerance on the 0–255 scale;
    // with tolerance 3, a red of 250 against 254 fails.
    const int differences[] = {actual.red() - expected.red(), actual.green() - expected.green(),
                               actual.blue() - expected.blue(), actual.alpha() - expected.alpha()};
    const bool near = std::all_of(std::begin(differences), std::end(differences),
                                  [&](int difference) { return std::abs(difference) <= tolerance; });
    auto result = near ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    // The message is attached to success as well, so it is still shown when a test expects the
    // assertion to fail.
    return result << fmt::format("pixel ({}, {}) is rgba({}, {}, {}, {}), expected rgba({}, {}, {}, {}) ± {}", point.x(),
                                 point.y(), actual.red(), actual.green(), actual.blue(), actual.alpha(), expected.red(),
                                 expected.green(), expected.blue(), expected.alpha(), tolerance);
}

::testing::AssertionResult alphaNear(const QImage& image, QPoint point, double expected, double tolerance)
{
    if (!image.rect().contains(point)) {
        return ::testing::AssertionFailure() << "probe (" << point.x() << ", " << point.y() << ") outside the image";
    }
    // alphaF runs from 0 to 1, so the tolerance here is a fraction, not a 0–255 step.
    const double actual = pixelAt(image, point).alphaF();
    auto result = std::abs(actual - expected) <= tolerance ? ::testing::AssertionSuccess()
                                                           : ::testing::AssertionFailure();
    return result << fmt::format("alpha at ({}, {}) is {:.4f}, expected {:.4f} ± {}", point.x(), point.y(), actual,
                                 expected, tolerance);
}

::testing::AssertionResult matchesGolden(const QImage& actualImage, const QString& goldenDir, const QString& name,
                                         const QString& outputDir)
{
    // Converting both images to the same stored format lets their scanlines be read as QRgb and
    // compared value for value.
    const QImage actual = actualImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QString goldenPath = goldenDir + "/" + name + ".png";
    const char* update = std::getenv("VEXO_UPDATE_GOLDENS");
    // Only the exact value "1" rewrites goldens, and in that mode nothing is compared.
    if (update && std::strcmp(update, "1") == 0) {
        QDir().mkpath(goldenDir);
        if (!actual.save(goldenPath, "PNG")) {
            return ::testing::AssertionFailure() << "cannot write " << goldenPath.toStdString();
        }
        return ::testing::AssertionSuccess() << "rewrote " << goldenPath.toStdString();
    }
    // A golden that is missing or cannot be read loads as a null image.
    const QImage golden = QImage(goldenPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (golden.isNull()) {
        return ::testing::AssertionFailure() << "no golden " << goldenPath.toStdString()
                                             << " (run with VEXO_UPDATE_GOLDENS=1 to write it)";
    }

    const QString failures = outputDir + "/golden-failures";
    auto keepActual = [&] {
        QDir().mkpath(failures);
        actual.save(failures + "/" + name + ".actual.png", "PNG");
    };
    // Images of different sizes cannot be compared pixel by pixel, so only the actual image is
    // kept.
    if (golden.size() != actual.size()) {
        keepActual();
        return ::testing::AssertionFailure() << name.toStdString() << ": size " << actual.width() << "x"
                                             << actual.height() << ", golden " << golden.width() << "x"
                                             << golden.height();
    }

    // Matching pixels stay black in the diff image.
    QImage difference(actual.size(), QImage::Format_ARGB32);
    difference.fill(Qt::black);
    int worst = 0;
    long differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            // Delta is the largest per-channel difference of the stored, premultiplied values.
            const int delta = std::max({std::abs(qRed(a[x]) - qRed(g[x])), std::abs(qGreen(a[x]) - qGreen(g[x])),
                                        std::abs(qBlue(a[x]) - qBlue(g[x])), std::abs(qAlpha(a[x]) - qAlpha(g[x]))});
            // Differences up to 2 are tolerated and not marked. A delta of 10 is drawn as (255,
            // 40, 0), and from 64 upward as pure yellow.
            if (delta > 2) {
                ++differing;
                difference.setPixel(x, y, qRgb(255, std::min(255, delta * 4), 0));
            }
            // Worst includes pixels under the threshold, though it is only reported when some
            // pixel exceeds it.
            worst = std::max(worst, delta);
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    keepActual();
    difference.save(failures + "/" + name + ".diff.png", "PNG");
    return ::testing::AssertionFailure() << name.toStdString() << ": " << differing
                                         << " pixels differ from the golden by more than 2 (worst " << worst
                                         << "); see " << failures.toStdString();
}

QImage contactSheet(const std::vector<SheetCell>& cells, int columns, const QColor& ground, const QColor& text,
                    int cellWidth, int captionHeight)
{
    // Each row as tall as its tallest picture and each column as wide as its widest, so wide and tall widgets
    // are shown whole without stretching every other cell.
    columns = std::max(columns, 1);
    // Rows are rounded up, so 5 cells in 3 columns need 2 rows; no cells still give one row.
    const int rows = std::max((static_cast<int>(cells.size()) + columns - 1) / columns, 1);
    std::vector<int> rowHeights(static_cast<std::size_t>(rows), 0);
    // Each column starts at cellWidth and only grows for a wider picture.
    std::vector<int> columnWidths(static_cast<std::size_t>(columns), cellWidth);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto& height = rowHeights[i / static_cast<std::size_t>(columns)];
        // The 8 pixels are 4 above the picture and room below it: the caption starts 2 pixels
        // under the picture.
        height = std::max(height, cells[i].picture.height() + captionHeight + 8);
        auto& width = columnWidths[i % static_cast<std::size_t>(columns)];
        width = std::max(width, cells[i].picture.width() + 8);
    }
    int sheetWidth = 0, sheetHeight = 0;
    for (int w : columnWidths) {
        sheetWidth += w;
    }
    for (int h : rowHeights) {
        sheetHeight += h;
    }
    // Height is at least 1, so an empty cell list still yields a sheet filled with the ground
    // colour.
    QImage sheet(sheetWidth, std::max(sheetHeight, 1), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(ground);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(text);
    int top = 0;
    for (int row = 0; row < rows; ++row) {
        int left = 0;
        for (int column = 0; column < columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row * columns + column);
            const int width = columnWidths[static_cast<std::size_t>(column)];
            if (i < cells.size()) {
                const QImage& picture = cells[i].picture;
                // Pictures are centred in their column and set 4 pixels below the row's top.
                painter.drawImage(QPoint(left + (width - picture.width()) / 2, top + 4), picture);
                painter.drawText(QRect(left + 2, top + picture.height() + 6, width - 4, captionHeight),
                                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, cells[i].caption);
            }
            left += width;
        }
        top += rowHeights[static_cast<std::size_t>(row)];
    }
    return sheet;
}

} // namespace vexo::test
