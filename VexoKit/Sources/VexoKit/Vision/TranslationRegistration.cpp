#include "VexoKit/Vision/TranslationRegistration.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "VexoKit/Vision/ImageMatrix.h"

// Phase correlation on OpenCV's transform. cv::phaseCorrelate itself places its sub-pixel peak at the
// centroid of a 5×5 block, which is biased towards whole pixels (a half-pixel move reads as about 0.18),
// so the surface is made here and the peak refined from its two neighbours, as the surface of a pure
// translation is a sampled sinc whose neighbours give the fraction exactly.
namespace vexo::vision {

namespace {

// The image in floating point on a canvas of the given size, laid at its lower-left corner (the origin the
// result is measured from), its mean taken away so the border and the window add no edge of their own.
// False when the image is flat: it has nothing to register.
bool onCanvas(const VexoVisionImage& image, cv::Size canvas, const cv::Mat& window, cv::Mat& result)
{
    cv::Mat grey;
    greyMatrix(image).convertTo(grey, CV_32F);
    cv::Scalar mean, deviation;
    cv::meanStdDev(grey, mean, deviation);
    if (deviation[0] < 1e-3) {
        return false;
    }
    result = cv::Mat::zeros(canvas, CV_32F);
    cv::subtract(grey, mean, result(cv::Rect(0, canvas.height - grey.rows, grey.cols, grey.rows)));
    grey.release();
    cv::multiply(result, window, result);
    return true;
}

cv::Mat spectrum(cv::Mat& image)
{
    cv::Mat transformed;
    cv::dft(image, transformed, cv::DFT_COMPLEX_OUTPUT);
    image.release();
    return transformed;
}

// The position of the peak along one axis, between whole samples.
double fraction(float before, float peak, float after)
{
    if (after >= before && after > 0) {
        return after / (after + peak);
    }
    if (before > 0) {
        return -before / (before + peak);
    }
    return 0;
}

} // namespace

VexoVector registerTranslation(const VexoVisionImage& from, const VexoVisionImage& to)
{
    if (!from.hasPixels() || !to.hasPixels()) {
        return {};
    }
    const cv::Size canvas(static_cast<int>(std::max(from.width, to.width)),
                          static_cast<int>(std::max(from.height, to.height)));
    // A window needs three samples a side; a line of pixels has no second dimension to register in.
    if (canvas.width < 3 || canvas.height < 3) {
        return {};
    }
    cv::Mat window;
    cv::createHanningWindow(window, canvas, CV_32F);
    cv::Mat reference;
    cv::Mat moved;
    if (!onCanvas(from, canvas, window, reference) || !onCanvas(to, canvas, window, moved)) {
        return {};
    }
    window.release();
    // Buffers are let go as soon as they are used: two large images need their memory.
    cv::Mat product = spectrum(reference);
    {
        const cv::Mat movedSpectrum = spectrum(moved);
        cv::mulSpectrums(product, movedSpectrum, product, 0, true);
    }
    // Keep the phase alone; frequencies with no energy in either image carry none.
    for (int row = 0; row < product.rows; ++row) {
        auto* values = product.ptr<cv::Vec2f>(row);
        for (int column = 0; column < product.cols; ++column) {
            const float magnitude = std::hypot(values[column][0], values[column][1]);
            values[column] = magnitude > 1e-6f ? values[column] / magnitude : cv::Vec2f(0, 0);
        }
    }
    cv::Mat surface;
    cv::idft(product, surface, cv::DFT_REAL_OUTPUT | cv::DFT_SCALE);
    product.release();

    cv::Point peak;
    double peakValue = 0;
    cv::minMaxLoc(surface, nullptr, &peakValue, nullptr, &peak);
    const auto at = [&](int x, int y) {
        return surface.at<float>((y + surface.rows) % surface.rows, (x + surface.cols) % surface.cols);
    };
    const float left = at(peak.x - 1, peak.y);
    const float right = at(peak.x + 1, peak.y);
    const float above = at(peak.x, peak.y - 1);
    const float below = at(peak.x, peak.y + 1);
    const double mass = peakValue + std::max(0.0f, std::max(left, right)) + std::max(0.0f, std::max(above, below));
    if (!std::isfinite(mass) || mass < registrationPeakFloor) {
        return {};
    }
    const auto peakValueF = static_cast<float>(peakValue);
    double x = peak.x + fraction(left, peakValueF, right);
    double y = peak.y + fraction(above, peakValueF, below);
    // The surface wraps around: past half the canvas lies a move the other way.
    if (x > canvas.width / 2.0) {
        x -= canvas.width;
    }
    if (y > canvas.height / 2.0) {
        y -= canvas.height;
    }
    // The peak lies where `to` must go to meet `from`, in rows that count downward.
    return {x, -y};
}

} // namespace vexo::vision
