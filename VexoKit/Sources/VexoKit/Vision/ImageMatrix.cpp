/*
 * Turns the kit's image record into OpenCV matrices. requireWellFormed checks the sizes against
 * the pixel buffer, matrixView wraps that buffer in place with the record's row stride, and
 * greyMatrix builds an owned 8-bit grey copy from such a view; the view trusts the sizes, so the
 * record must pass the check first.
 */
#include "VexoKit/Vision/ImageMatrix.h"

#include <fmt/format.h>
#include <opencv2/imgproc.hpp>

#include "VexoKit/Vision/VexoVisionError.h"

namespace vexo::vision {

void requireWellFormed(const VexoVisionImage& image)
{
    if (!image.isWellFormed()) {
        throw VexoVisionError::engine(
            VexoVisionError::EngineCode::invalidImage,
            fmt::format("The image of {}×{} pixels with {} bytes per row does not fit its {} bytes of pixels.",
                        image.width, image.height, image.bytesPerRow, image.pixels.size()));
    }
}

cv::Mat matrixView(const VexoVisionImage& image)
{
    const int channels = static_cast<int>(VexoVisionImage::channelCount(image.format));
    // OpenCV takes a mutable pointer; nothing written through this view.
    auto* data = const_cast<std::uint8_t*>(image.pixels.data());
    // bytesPerRow is the step, so padding at row ends is skipped rather than read as pixels.
    return cv::Mat(static_cast<int>(image.height), static_cast<int>(image.width), CV_8UC(channels), data,
                   image.bytesPerRow);
}

cv::Mat greyMatrix(const VexoVisionImage& image)
{
    const cv::Mat view = matrixView(image);
    cv::Mat grey;
    switch (image.format) {
    case VexoVisionImage::PixelFormat::grey:
        // Cloned so the result never shares the record's buffer, like the converted branches.
        grey = view.clone();
        break;
    case VexoVisionImage::PixelFormat::rgb:
        cv::cvtColor(view, grey, cv::COLOR_RGB2GRAY);
        break;
    case VexoVisionImage::PixelFormat::rgba: {
        cv::cvtColor(view, grey, cv::COLOR_RGBA2GRAY);
        // Laid on white paper, as a viewer shows it: black text on a transparent ground stays readable.
        for (int row = 0; row < grey.rows; ++row) {
            const std::uint8_t* source = view.ptr<std::uint8_t>(row);
            std::uint8_t* target = grey.ptr<std::uint8_t>(row);
            for (int column = 0; column < grey.cols; ++column) {
                const unsigned alpha = source[column * 4 + 3];
                // Rounded blend toward white: alpha 0 gives (0 + 65025 + 127) / 255 = 255, alpha
                // 255 keeps the grey unchanged.
                target[column] = static_cast<std::uint8_t>((target[column] * alpha + 255 * (255 - alpha) + 127) / 255);
            }
        }
        break;
    }
    }
    return grey;
}

} // namespace vexo::vision
