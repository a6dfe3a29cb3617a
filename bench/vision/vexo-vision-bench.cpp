// Command-line driver for timing the image services (see bench/ocr):
//   vexo-vision-bench ocr IMAGE COUNT [--fast]   recognises IMAGE COUNT times with one process's engines
//   vexo-vision-bench offset SIDE                 registers two SIDE×SIDE textures, 13 px apart in x, 7 in y
// Each prints what it found, the time of the work alone and the process's peak resident memory.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include <sys/resource.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "VexoKit/Vision/VexoVisionServices.h"

namespace {

// Prints the accepted forms to stderr and returns 2, the status main gives for any command line it
// cannot use.
int usage()
{
    std::fputs("usage: vexo-vision-bench ocr IMAGE COUNT [--fast] | offset SIDE\n", stderr);
    return 2;
}

// getrusage reports the highest resident size the process has reached so far, in KiB on Linux, so
// the figure only ever rises between calls.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Accepts only text that is wholly a positive int: "12x" stops short of its end, and "0", "-3", ""
// or an overflowing number fail as well.
bool parseCount(std::string_view text, int& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value > 0;
}

// Copies row by row because a cv::Mat, such as the crops in offset, may be a view whose rows lie
// further apart than its width. The blank image packs exactly cols bytes per row, and the source
// must be 8-bit single-channel.
VexoVisionImage greyImage(const cv::Mat& grey)
{
    VexoVisionImage image = VexoVisionImage::blank(static_cast<std::size_t>(grey.cols),
                                                   static_cast<std::size_t>(grey.rows),
                                                   VexoVisionImage::PixelFormat::grey);
    for (int row = 0; row < grey.rows; ++row) {
        std::copy_n(grey.ptr<std::uint8_t>(row), grey.cols,
                    image.pixels.begin() + static_cast<std::ptrdiff_t>(row) * grey.cols);
    }
    return image;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int recognise(const std::string& path, int count, bool accurate)
{
    const cv::Mat grey = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (grey.empty()) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    const VexoVisionImage image = greyImage(grey);
    // The image is decoded and converted before the clock starts, so the time covers recognition
    // alone.
    const auto start = std::chrono::steady_clock::now();
    std::size_t lines = 0;
    for (int i = 0; i < count; ++i) {
        // Only the last run's line count survives; `accurate` is true unless --fast was given.
        lines = VexoVisionServices::recognizeText(image, {"en"}, accurate).lines.size();
    }
    std::printf("ocr: %d recognitions, %zu lines each, %.3f s, peak %ld KiB\n", count, lines, secondsSince(start),
                peakResidentKiB());
    return 0;
}

int offset(int side)
{
    // The 32 px margin lets the second crop start 13 and 7 px further up-left and still lie on
    // blurred texture rather than an edge.
    const int margin = 32;
    cv::RNG random(7);
    cv::Mat noise(side + 2 * margin, side + 2 * margin, CV_8UC1);
    random.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat texture;
    cv::GaussianBlur(noise, texture, cv::Size(0, 0), 2.0);
    noise.release();
    const VexoVisionImage from = greyImage(texture(cv::Rect(margin, margin, side, side)));
    // The content of `to` lies 13 px further right and 7 px lower.
    const VexoVisionImage to = greyImage(texture(cv::Rect(margin - 13, margin - 7, side, side)));
    texture.release();
    // Because the peak never falls, any rise over this value happened inside translationalOffset.
    const long before = peakResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const VexoVector vector = VexoVisionServices::translationalOffset(from, to);
    std::printf("offset: %d×%d, (%.3f, %.3f) expected (-13, 7), %.3f s, peak %ld KiB (%ld KiB before)\n", side,
                side, vector.dx, vector.dy, secondsSince(start), peakResidentKiB(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const std::string_view command = argv[1];
    try {
        int count = 0;
        // A fifth argument other than exactly "--fast" is refused rather than ignored.
        if (command == "ocr" && (argc == 4 || argc == 5) && parseCount(argv[3], count)) {
            const bool fast = argc == 5 && std::string_view(argv[4]) == "--fast";
            if (argc == 5 && !fast) {
                return usage();
            }
            return recognise(argv[2], count, !fast);
        }
        // Here `count` holds SIDE, the square's edge length.
        if (command == "offset" && argc == 3 && parseCount(argv[2], count)) {
            return offset(count);
        }
    } catch (const VexoVisionError& error) {
        std::fprintf(stderr, "%s %d: %s\n", error.domain().c_str(), error.code(), error.what());
        return 1;
    }
    // An unknown command, a wrong argument count or a bad number all end here with status 2.
    return usage();
}
