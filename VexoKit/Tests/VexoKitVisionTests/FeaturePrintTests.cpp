/*
 * Tests the image feature print: the same pixels give the same 79-element print of unit length
 * whatever their memory layout. Near duplicates lie well nearer an original than unrelated images
 * do. Empty images, and prints of different kinds, throw a typed VexoVisionError. The helpers make
 * variants of a matrix with OpenCV, and distance computes both prints afresh through the fixtures'
 * conversion to the kit's image record.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ImageFixtures.h"
#include "VexoKit/Vision/VexoVisionServices.h"

using vexo::test::readFixture;
using vexo::test::texture;
using vexo::test::visionImage;

namespace {

// Encodes to JPEG at the given quality and decodes again, adding compression artefacts;
// IMREAD_UNCHANGED keeps the channel count.
cv::Mat recompressed(const cv::Mat& image, int quality)
{
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    return cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
}

cv::Mat resized(const cv::Mat& image, double scale)
{
    cv::Mat result;
    // Area averaging when shrinking, cubic when enlarging; at 0.45 a 320×240 texture becomes
    // 144×108.
    cv::resize(image, result, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
    return result;
}

cv::Mat brightened(const cv::Mat& image, double gain, double lift)
{
    cv::Mat result;
    // Each value becomes value × gain + lift, saturated to 0–255 for 8-bit data; gain 1.15 and
    // lift −15 turn 200 into 215 and 20 into 8.
    image.convertTo(result, -1, gain, lift);
    return result;
}

float distance(const cv::Mat& a, const cv::Mat& b)
{
    return VexoVisionServices::featurePrint(visionImage(a))
        .computeDistance(VexoVisionServices::featurePrint(visionImage(b)));
}

} // namespace

TEST(FeaturePrint, SamePixelsGiveTheSamePrintOfUnitLength)
{
    const VexoVisionImage image = visionImage(texture(21, cv::Size(240, 180), 3));
    const VexoFeaturePrint first = VexoVisionServices::featurePrint(image);
    EXPECT_EQ(first, VexoVisionServices::featurePrint(image));
    // Exactly zero, not merely near it.
    EXPECT_EQ(first.computeDistance(first), 0.0f);
    EXPECT_EQ(first.elementCount(), 79u);
    // Summed in double so the float elements add no rounding of their own to the length check.
    double length = 0;
    for (float value : first.data) {
        length += static_cast<double>(value) * value;
    }
    EXPECT_NEAR(std::sqrt(length), 1.0, 1e-5);

    // The same picture in another pixel layout: with opaque alpha, and with padding after each row.
    cv::Mat withAlpha;
    // Built again from the same seed and given an opaque alpha channel, so only the layout
    // differs.
    cv::cvtColor(texture(21, cv::Size(240, 180), 3), withAlpha, cv::COLOR_BGR2BGRA);
    EXPECT_EQ(VexoVisionServices::featurePrint(visionImage(withAlpha)), first);
    VexoVisionImage padded = VexoVisionImage::blank(image.width, image.height, image.format);
    // Seven spare bytes per row filled with 0xEE; only the pixel bytes of each row are copied, so
    // the print must ignore the padding.
    padded.bytesPerRow = image.bytesPerRow + 7;
    padded.pixels.assign(padded.bytesPerRow * image.height, 0xEE);
    for (std::size_t row = 0; row < image.height; ++row) {
        std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(row * image.bytesPerRow), image.bytesPerRow,
                    padded.pixels.begin() + static_cast<std::ptrdiff_t>(row * padded.bytesPerRow));
    }
    EXPECT_EQ(VexoVisionServices::featurePrint(padded), first);
}

// Copies of a picture that a person would call the same lie nearer to it than any other picture does.
TEST(FeaturePrint, NearDuplicatesRankBeforeUnrelatedImages)
{
    const cv::Mat original = texture(31, cv::Size(320, 240), 3);
    cv::Mat photo;
    cv::cvtColor(readFixture("photo.png"), photo, cv::COLOR_GRAY2BGR);
    // The grey photo fixture as three channels, scaled to 320 wide and cut to its top 140 rows.
    const cv::Mat photoFrame = resized(photo, 320.0 / photo.cols)(cv::Rect(0, 0, 320, 140));
    struct Case {
        const char* name;
        cv::Mat image;
        bool nearDuplicate;
    };
    // The flipped texture has the original's pixel values in another arrangement, so it must count
    // as different.
    const Case cases[] = {
        {"scaled down to 45%", resized(original, 0.45), true},
        {"scaled up to 170%", resized(original, 1.7), true},
        {"recompressed as JPEG at quality 40", recompressed(original, 40), true},
        {"brightened by a tenth", brightened(original, 1.0, 25), true},
        {"with more contrast", brightened(original, 1.15, -15), true},
        {"scaled, recompressed and brightened", brightened(recompressed(resized(original, 0.6), 60), 1.0, 12), true},
        {"another texture", texture(32, cv::Size(320, 240), 3), false},
        {"a grey texture", texture(33, cv::Size(320, 240), 1), false},
        {"the same texture turned upside down", [&] { cv::Mat m; cv::flip(original, m, 0); return m; }(), false},
        {"a page of text", photoFrame, false},
        {"a flat colour", cv::Mat(240, 320, CV_8UC3, cv::Scalar(40, 160, 200)), false},
    };
    float farthestNear = 0;
    // Starts at 2, the upper bound checked below, so any unrelated image lowers it.
    float nearestFar = 2;
    for (const Case& c : cases) {
        const float d = distance(original, c.image);
        SCOPED_TRACE(testing::Message() << c.name << ": " << d);
        EXPECT_GE(d, 0.0f);
        EXPECT_LE(d, 2.0f);
        if (c.nearDuplicate) {
            farthestNear = std::max(farthestNear, d);
        } else {
            nearestFar = std::min(nearestFar, d);
        }
    }
    // Not just in order: clearly apart.
    EXPECT_LT(farthestNear * 2, nearestFar) << "near duplicates up to " << farthestNear << ", others from "
                                            << nearestFar;
}

TEST(FeaturePrint, EmptyImagesAndMismatchedPrintsFailWithTypedErrors)
{
    // Both a default record and one 0 wide by 12 high count as empty.
    for (const VexoVisionImage& empty : {VexoVisionImage{}, VexoVisionImage::blank(0, 12, VexoVisionImage::PixelFormat::rgb)}) {
        try {
            VexoVisionServices::featurePrint(empty);
            ADD_FAILURE() << "no error for an empty image";
        } catch (const VexoVisionError& error) {
            EXPECT_EQ(error.domain(), "VexoVisionServices");
            EXPECT_EQ(error.code(), 1);
            EXPECT_STREQ(error.what(), "Could not compute image feature print.");
        }
    }

    const VexoFeaturePrint print = VexoVisionServices::featurePrint(visionImage(texture(41, cv::Size(64, 64), 1)));
    VexoFeaturePrint otherVersion = print;
    // A print of another version and one an element short both count as prints of a different
    // kind.
    otherVersion.version += 1;
    VexoFeaturePrint shorter = print;
    shorter.data.pop_back();
    for (const VexoFeaturePrint& other : {otherVersion, shorter}) {
        try {
            print.computeDistance(other);
            ADD_FAILURE() << "prints of different kinds compared";
        } catch (const VexoVisionError& error) {
            EXPECT_EQ(error.domain(), VexoVisionError::engineDomain);
            EXPECT_EQ(error.code(), static_cast<int>(VexoVisionError::EngineCode::incompatiblePrints));
        }
    }

    VexoVisionImage tooShort = visionImage(texture(42, cv::Size(64, 64), 3));
    // One byte less per row than 64 pixels of three bytes need, so the rows cannot hold the
    // pixels.
    tooShort.bytesPerRow = 64 * 3 - 1;
    EXPECT_THROW(VexoVisionServices::featurePrint(tooShort), VexoVisionError);
}
