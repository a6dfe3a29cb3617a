#include "VexoKit/Vision/ImageDescriptor.h"

#include <array>
#include <cmath>
#include <cstdint>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "VexoKit/Vision/ImageMatrix.h"

// Version 1: 79 values.
// - Layout (63 values, weight 0.8): the 8×8 lowest frequencies of the cosine transform of a 32×32 grey
//   thumbnail, without the constant term, scaled to unit length. Brightening a picture moves only the
//   constant term, a contrast change only the length; resizing and recompressing move the high frequencies.
// - Colour (16 values, weight 0.6): the square roots of the shares of pixels in 12 hue bins and, for pixels
//   with little saturation, 4 bins of lightness. Square roots make Euclidean distance the Hellinger distance.
// The thumbnail is made of exact integer sums, so the same pixels give the same print on any processor.
namespace vexo::vision {

namespace {

constexpr int thumbnailSide = 32;
constexpr int layoutSide = 8;
constexpr int hueBins = 12;
constexpr int lightnessBins = 4;
constexpr int saturationFloor = 40; // of 255: below it a pixel counts as grey
constexpr double layoutWeight = 0.8;
constexpr double colourWeight = 0.6;

// Cell `index` of `count` over `length` pixels: never empty, also when the image is smaller than the grid.
std::pair<int, int> cellRange(int index, int count, int length)
{
    const int begin = static_cast<int>(static_cast<std::int64_t>(index) * length / count);
    const int end = static_cast<int>(static_cast<std::int64_t>(index + 1) * length / count);
    return {std::min(begin, length - 1), std::max(end, begin + 1)};
}

cv::Mat thumbnail(const cv::Mat& grey)
{
    // Row sums first, so each pixel is read once.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(grey.rows) * thumbnailSide, 0);
    for (int row = 0; row < grey.rows; ++row) {
        const std::uint8_t* pixels = grey.ptr<std::uint8_t>(row);
        for (int cell = 0; cell < thumbnailSide; ++cell) {
            const auto [begin, end] = cellRange(cell, thumbnailSide, grey.cols);
            std::uint64_t sum = 0;
            for (int column = begin; column < std::min(end, grey.cols); ++column) {
                sum += pixels[column];
            }
            sums[static_cast<std::size_t>(row) * thumbnailSide + static_cast<std::size_t>(cell)] = sum;
        }
    }
    cv::Mat result(thumbnailSide, thumbnailSide, CV_64F);
    for (int cellRow = 0; cellRow < thumbnailSide; ++cellRow) {
        const auto [top, bottom] = cellRange(cellRow, thumbnailSide, grey.rows);
        for (int cellColumn = 0; cellColumn < thumbnailSide; ++cellColumn) {
            const auto [left, right] = cellRange(cellColumn, thumbnailSide, grey.cols);
            std::uint64_t sum = 0;
            for (int row = top; row < std::min(bottom, grey.rows); ++row) {
                sum += sums[static_cast<std::size_t>(row) * thumbnailSide + static_cast<std::size_t>(cellColumn)];
            }
            const auto area = static_cast<double>(std::min(bottom, grey.rows) - top) *
                              static_cast<double>(std::min(right, grey.cols) - left);
            result.at<double>(cellRow, cellColumn) = static_cast<double>(sum) / area;
        }
    }
    return result;
}

std::vector<double> layout(const cv::Mat& grey)
{
    cv::Mat frequencies;
    cv::dct(thumbnail(grey), frequencies);
    std::vector<double> values;
    values.reserve(layoutSide * layoutSide - 1);
    for (int row = 0; row < layoutSide; ++row) {
        for (int column = 0; column < layoutSide; ++column) {
            if (row != 0 || column != 0) {
                values.push_back(frequencies.at<double>(row, column));
            }
        }
    }
    double length = 0;
    for (double value : values) {
        length += value * value;
    }
    length = std::sqrt(length);
    // A flat picture has no layout; its print is its colour alone.
    for (double& value : values) {
        value = length > 1e-9 ? value / length : 0.0;
    }
    return values;
}

cv::Mat colourMatrix(const VexoVisionImage& image)
{
    const cv::Mat view = matrixView(image);
    cv::Mat rgb;
    switch (image.format) {
    case VexoVisionImage::PixelFormat::grey:
        cv::cvtColor(view, rgb, cv::COLOR_GRAY2RGB);
        break;
    case VexoVisionImage::PixelFormat::rgb:
        rgb = view;
        break;
    case VexoVisionImage::PixelFormat::rgba: {
        rgb.create(view.rows, view.cols, CV_8UC3);
        for (int row = 0; row < view.rows; ++row) {
            const std::uint8_t* source = view.ptr<std::uint8_t>(row);
            std::uint8_t* target = rgb.ptr<std::uint8_t>(row);
            for (int column = 0; column < view.cols; ++column) {
                const unsigned alpha = source[column * 4 + 3];
                for (int channel = 0; channel < 3; ++channel) {
                    target[column * 3 + channel] = static_cast<std::uint8_t>(
                        (source[column * 4 + channel] * alpha + 255 * (255 - alpha) + 127) / 255);
                }
            }
        }
        break;
    }
    }
    return rgb;
}

std::array<double, hueBins + lightnessBins> colour(const VexoVisionImage& image)
{
    cv::Mat hsv;
    cv::cvtColor(colourMatrix(image), hsv, cv::COLOR_RGB2HSV); // hue 0..179, saturation and value 0..255
    std::array<std::uint64_t, hueBins + lightnessBins> counts{};
    for (int row = 0; row < hsv.rows; ++row) {
        const std::uint8_t* pixels = hsv.ptr<std::uint8_t>(row);
        for (int column = 0; column < hsv.cols; ++column) {
            const int hue = pixels[column * 3];
            const int saturation = pixels[column * 3 + 1];
            const int value = pixels[column * 3 + 2];
            if (saturation < saturationFloor) {
                ++counts[static_cast<std::size_t>(value * lightnessBins / 256)];
            } else {
                ++counts[static_cast<std::size_t>(lightnessBins + std::min(hue, 179) * hueBins / 180)];
            }
        }
    }
    const auto total = static_cast<double>(hsv.total());
    std::array<double, hueBins + lightnessBins> shares{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        shares[i] = std::sqrt(static_cast<double>(counts[i]) / total);
    }
    return shares;
}

} // namespace

VexoFeaturePrint describeImage(const VexoVisionImage& image)
{
    std::vector<double> values;
    for (double value : layout(greyMatrix(image))) {
        values.push_back(layoutWeight * value);
    }
    for (double value : colour(image)) {
        values.push_back(colourWeight * value);
    }
    double length = 0;
    for (double value : values) {
        length += value * value;
    }
    length = std::sqrt(length);
    VexoFeaturePrint print;
    print.version = featurePrintVersion;
    print.data.reserve(values.size());
    for (double value : values) {
        print.data.push_back(static_cast<float>(value / length));
    }
    return print;
}

} // namespace vexo::vision
