/*
 * Channel counts per pixel format, zero-filled images, and the check that an image's sizes fit its
 * buffer.
 */
#include "VexoKit/Vision/VexoVisionTypes.h"

#include <limits>

std::size_t VexoVisionImage::channelCount(PixelFormat format)
{
    switch (format) {
    case PixelFormat::grey:
        return 1;
    case PixelFormat::rgb:
        return 3;
    case PixelFormat::rgba:
        return 4;
    }
    // Reached only by a value outside the three enumerators.
    return 1;
}

VexoVisionImage VexoVisionImage::blank(std::size_t width, std::size_t height, PixelFormat format)
{
    VexoVisionImage image;
    image.width = width;
    image.height = height;
    image.format = format;
    image.bytesPerRow = width * channelCount(format);
    image.pixels.assign(image.bytesPerRow * height, 0);
    return image;
}

bool VexoVisionImage::isWellFormed() const
{
    // An image with no width or no height needs no bytes, whatever its buffer holds.
    if (!hasPixels()) {
        return true;
    }
    constexpr auto limit = std::numeric_limits<std::size_t>::max();
    const std::size_t channels = channelCount(format);
    // The engines take sizes as int; anything beyond is refused rather than truncated.
    constexpr std::size_t intLimit = static_cast<std::size_t>(std::numeric_limits<int>::max());
    // The last test keeps width × channels from overflowing in the checks below.
    if (width > intLimit || height > intLimit || bytesPerRow > intLimit || width > limit / channels) {
        return false;
    }
    // Passing this also makes bytesPerRow at least 1, so the division in the next check is
    // defined.
    if (bytesPerRow < width * channels) {
        return false;
    }
    // The last row needs only its pixels, not the whole stride.
    if (height - 1 > (limit - width * channels) / bytesPerRow) {
        return false;
    }
    // For example rgb, width 10, bytesPerRow 32, height 4 needs 3 × 32 + 30 = 126 bytes.
    return pixels.size() >= (height - 1) * bytesPerRow + width * channels;
}
