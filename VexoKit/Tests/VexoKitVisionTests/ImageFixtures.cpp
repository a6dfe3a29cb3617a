/*
 * Builds the test images: it reads fixtures from the folder named by VEXO_VISION_FIXTURES_DIR and
 * converts 8-bit OpenCV matrices into the kit's record with RGB order and packed rows. It also
 * makes textures that repeat for the same seed.
 */
#include "ImageFixtures.h"

#include <stdexcept>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace vexo::test {

cv::Mat readFixture(const std::string& name)
{
    const std::string path = std::string(VEXO_VISION_FIXTURES_DIR) + "/" + name;
    cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
    // imread gives an empty matrix rather than throwing, so a missing fixture is turned into an
    // error here.
    if (image.empty()) {
        throw std::runtime_error("cannot read the fixture " + path);
    }
    return image;
}

VexoVisionImage visionImage(const cv::Mat& matrix)
{
    cv::Mat ordered;
    VexoVisionImage::PixelFormat format = VexoVisionImage::PixelFormat::grey;
    switch (matrix.channels()) {
    case 1:
        // A grey matrix needs no reordering, so it is used as it is.
        ordered = matrix;
        break;
    case 3:
        cv::cvtColor(matrix, ordered, cv::COLOR_BGR2RGB);
        format = VexoVisionImage::PixelFormat::rgb;
        break;
    case 4:
        cv::cvtColor(matrix, ordered, cv::COLOR_BGRA2RGBA);
        format = VexoVisionImage::PixelFormat::rgba;
        break;
    default:
        throw std::runtime_error("unexpected channel count");
    }
    if (ordered.depth() != CV_8U) {
        throw std::runtime_error("unexpected pixel depth");
    }
    VexoVisionImage image = VexoVisionImage::blank(static_cast<std::size_t>(ordered.cols),
                                                   static_cast<std::size_t>(ordered.rows), format);
    // Copied row by row because a matrix, such as a cropped region, may have gaps between its
    // rows.
    for (int row = 0; row < ordered.rows; ++row) {
        const auto* source = ordered.ptr<std::uint8_t>(row);
        std::copy(source, source + image.bytesPerRow,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(image.bytesPerRow) * row);
    }
    return image;
}

cv::Mat texture(unsigned seed, cv::Size size, int channels)
{
    cv::RNG random(seed);
    cv::Mat noise(size, CV_32FC(channels));
    random.fill(noise, cv::RNG::UNIFORM, 0.0, 1.0);
    cv::Mat smooth;
    // A sigma of 3, with the kernel size derived from it.
    cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 3.0);
    // Blurring pulls the noise towards its mean: stretch it back over the full range.
    cv::Mat stretched;
    // Reshaped to one channel so all channels are stretched together and keep their relation to
    // each other.
    cv::normalize(smooth.reshape(1), stretched, 0, 255, cv::NORM_MINMAX);
    cv::Mat result;
    stretched.reshape(channels).convertTo(result, CV_8U);
    return result;
}

} // namespace vexo::test
