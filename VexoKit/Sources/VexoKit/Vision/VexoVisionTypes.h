// The value records the image services take and give: an image of 8-bit pixels, a rectangle and a vector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels in memory, rows from the top, each row `bytesPerRow` bytes long (at least width × channels).
struct VexoVisionImage {
    enum class PixelFormat { grey, rgb, rgba };

    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t bytesPerRow = 0;
    PixelFormat format = PixelFormat::grey;
    std::vector<std::uint8_t> pixels;

    static std::size_t channelCount(PixelFormat format);
    // Tightly packed rows; every pixel starts black (transparent for rgba).
    static VexoVisionImage blank(std::size_t width, std::size_t height, PixelFormat format);

    bool hasPixels() const { return width > 0 && height > 0; }
    // True when the rows the sizes describe fit in `pixels`.
    bool isWellFormed() const;

    friend bool operator==(const VexoVisionImage&, const VexoVisionImage&) = default;
};

// A rectangle in coordinates normalised to an image (0 to 1), origin at the lower left.
struct VexoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minY() const { return y; }
    double maxY() const { return y + height; }

    friend bool operator==(const VexoRect&, const VexoRect&) = default;
};

// A translation in pixels: dx to the right, dy upward.
struct VexoVector {
    double dx = 0;
    double dy = 0;

    friend bool operator==(const VexoVector&, const VexoVector&) = default;
};
