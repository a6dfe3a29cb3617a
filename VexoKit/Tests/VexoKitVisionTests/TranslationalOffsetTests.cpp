#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ImageFixtures.h"
#include "VexoKit/Vision/VexoVisionServices.h"

using vexo::test::texture;
using vexo::test::visionImage;

namespace {

const cv::Size frameSize(200, 160);
const cv::Point frameOrigin(60, 60);

// A frame cut from a larger texture, with the content moved by (right, up) pixels; sub-pixel moves are
// resampled from the whole texture first, so every frame has real content to its edges.
cv::Mat frame(const cv::Mat& source, double right, double up)
{
    const double x = frameOrigin.x - right;
    const double y = frameOrigin.y + up; // content higher up means the frame starts further down
    const double wholeX = std::floor(x);
    const double wholeY = std::floor(y);
    cv::Mat resampled; // never `source` itself: a warp cannot write over what it reads
    if (x != wholeX || y != wholeY) {
        const cv::Mat move = (cv::Mat_<double>(2, 3) << 1, 0, wholeX - x, 0, 1, wholeY - y);
        cv::warpAffine(source, resampled, move, source.size(), cv::INTER_CUBIC, cv::BORDER_REFLECT);
    } else {
        resampled = source;
    }
    return resampled(cv::Rect(static_cast<int>(wholeX), static_cast<int>(wholeY), frameSize.width, frameSize.height))
        .clone();
}

} // namespace

// The signs, pinned: the result moves `to` back onto `from`, x to the right and y upward.
TEST(TranslationalOffset, FindsTheMoveBackWithTheDocumentedSigns)
{
    struct Case {
        double right; // how far the content of `to` lies to the right of where it is in `from`
        double up;    // … and how far higher
        int channels;
    };
    const Case cases[] = {
        {7, -4, 1}, {-20, 13, 1}, {0, 0, 1}, {0.5, 0, 1}, {0, -0.5, 1}, {-3.5, 2.5, 3}, {12.25, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "content moved right " << c.right << ", up " << c.up << ", channels "
                                        << c.channels);
        const cv::Mat source = texture(11, cv::Size(340, 300), c.channels);
        const VexoVector offset = VexoVisionServices::translationalOffset(visionImage(frame(source, 0, 0)),
                                                                          visionImage(frame(source, c.right, c.up)));
        EXPECT_NEAR(offset.dx, -c.right, 0.25);
        EXPECT_NEAR(offset.dy, -c.up, 0.25);
    }
}

TEST(TranslationalOffset, BrightenedAndDifferentlySizedImagesStillRegister)
{
    const cv::Mat source = texture(5, cv::Size(340, 300), 1);
    const cv::Mat from = frame(source, 0, 0);
    cv::Mat brighter;
    frame(source, 6, 3).convertTo(brighter, -1, 1.1, 15);
    VexoVector offset = VexoVisionServices::translationalOffset(visionImage(from), visionImage(brighter));
    EXPECT_NEAR(offset.dx, -6, 0.25);
    EXPECT_NEAR(offset.dy, -3, 0.25);

    // A smaller `to` lies at the lower left of the larger canvas: its top rows and right columns are cut.
    const cv::Mat moved = frame(source, -5, 4);
    const cv::Mat cropped = moved(cv::Rect(0, 30, moved.cols - 40, moved.rows - 30)).clone();
    offset = VexoVisionServices::translationalOffset(visionImage(from), visionImage(cropped));
    EXPECT_NEAR(offset.dx, 5, 0.25);
    EXPECT_NEAR(offset.dy, -4, 0.25);
}

TEST(TranslationalOffset, NoClearMatchGivesZero)
{
    const cv::Mat one = texture(1, frameSize, 1);
    const cv::Mat other = texture(2, frameSize, 1);
    const cv::Mat flat(frameSize, CV_8UC1, cv::Scalar(128));
    const VexoVisionImage empty;
    const VexoVisionImage line = visionImage(texture(3, cv::Size(200, 1), 1));
    struct Case {
        const char* name;
        VexoVisionImage from;
        VexoVisionImage to;
    };
    const Case cases[] = {
        {"unrelated noise", visionImage(one), visionImage(other)},
        {"a flat image", visionImage(one), visionImage(flat)},
        {"an empty `from`", empty, visionImage(one)},
        {"an empty `to`", visionImage(one), empty},
        {"a single row", line, line},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VexoVisionServices::translationalOffset(c.from, c.to), VexoVector{});
    }
}

TEST(TranslationalOffset, PixelsThatDoNotFitTheirSizesAreRefused)
{
    VexoVisionImage image = visionImage(texture(4, frameSize, 1));
    image.pixels.resize(image.pixels.size() - 1);
    try {
        VexoVisionServices::translationalOffset(image, image);
        FAIL() << "no error";
    } catch (const VexoVisionError& error) {
        EXPECT_EQ(error.domain(), VexoVisionError::engineDomain);
        EXPECT_EQ(error.code(), static_cast<int>(VexoVisionError::EngineCode::invalidImage));
    }
}
