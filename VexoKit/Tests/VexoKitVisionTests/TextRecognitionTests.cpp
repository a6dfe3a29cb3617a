/*
 * Tests text recognition, starting with reading a three-line page fixture in several forms, with
 * ordered lines, confidences and boxes. Images without text must give no lines. Language
 * identifiers map to model codes, and any other identifier is refused. A missing model is reported
 * by its code, and concurrent calls must match sequential ones. Boxes are checked in coordinates
 * normalised to the image, with y measured upward from the bottom, as the baseline formula shows.
 * Identifiers are checked before the image is looked at: an empty image with a bad identifier
 * still throws.
 */
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ImageFixtures.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Vision/TesseractEngines.h"
#include "VexoKit/Vision/VexoVisionServices.h"

using vexo::test::readFixture;
using vexo::test::visionImage;

namespace {

// The lines the page fixture holds, top to bottom; each reading must give exactly these.
const std::vector<std::string> pageLines{"The quick brown fox jumps", "over the lazy dog 2024", "Invoice number 4711"};

std::vector<std::string> texts(const VexoOCRResult& result)
{
    std::vector<std::string> lines;
    for (const VexoOCRLine& line : result.lines) {
        lines.push_back(line.text);
    }
    return lines;
}

// Black text on a transparent ground, as a screenshot of a text layer would be.
cv::Mat onTransparentGround(const cv::Mat& grey)
{
    // The grey page becomes the alpha channel, inverted: black text (0) turns opaque (255) and the
    // white ground transparent, over all-black colour channels.
    cv::Mat inverted = 255 - grey;
    cv::Mat black(grey.size(), CV_8UC1, cv::Scalar(0));
    cv::Mat rgba;
    cv::merge(std::vector<cv::Mat>{black, black, black, inverted}, rgba);
    return rgba;
}

cv::Mat enlarged(const cv::Mat& image, double scale)
{
    cv::Mat result;
    cv::resize(image, result, cv::Size(), scale, scale, cv::INTER_CUBIC);
    return result;
}

} // namespace

// The page was drawn with its text starting 40 pixels from the left of 720, and its three baselines at
// 80, 180 and 280 pixels from the top of 320.
TEST(TextRecognition, ReadsTheLinesInOrderWithBoxesAndConfidences)
{
    const cv::Mat page = readFixture("page.png");
    cv::Mat colourPhoto;
    cv::cvtColor(readFixture("photo.png"), colourPhoto, cv::COLOR_GRAY2BGR);
    struct Case {
        const char* name;
        cv::Mat image;
        bool accurate;
        double tolerance; // the photograph is tilted: its lines' ends sit higher or lower than drawn
    };
    const Case cases[] = {
        {"the clean page, accurate", page, true, 0.01},
        {"the photographed page in colour, fast", colourPhoto, false, 0.03},
        {"the page on a transparent ground", onTransparentGround(page), true, 0.01},
        {"the page at 2.5 times the size, fast (read scaled down)", enlarged(page, 2.5), false, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The accurate flag picks the slower or the faster mode.
        const VexoOCRResult result = VexoVisionServices::recognizeText(visionImage(c.image), {"en-US"}, c.accurate);
        ASSERT_EQ(texts(result), pageLines);
        // Lines joined with "\n", with no trailing newline.
        EXPECT_EQ(result.fullText(), pageLines[0] + "\n" + pageLines[1] + "\n" + pageLines[2]);
        for (std::size_t i = 0; i < result.lines.size(); ++i) {
            const VexoOCRLine& line = result.lines[i];
            SCOPED_TRACE(line.text);
            EXPECT_GT(line.confidence, 0.5f);
            EXPECT_LE(line.confidence, 1.0f);
            // Text starts at 40/720 ≈ 0.056 of the width, within 0.02.
            EXPECT_NEAR(line.boundingBox.x, 40.0 / 720, 0.02);
            EXPECT_GT(line.boundingBox.width, 0.5);
            EXPECT_LT(line.boundingBox.x + line.boundingBox.width, 1.0);
            // Each box holds its baseline, which is measured from the top.
            const double baseline = 1.0 - (80.0 + 100.0 * static_cast<double>(i)) / 320;
            EXPECT_LT(line.boundingBox.minY(), baseline + c.tolerance);
            EXPECT_GT(line.boundingBox.maxY(), baseline + 0.05);
            EXPECT_LT(line.boundingBox.height, 0.25);
            if (i > 0) {
                // Lines run down the page, so each box lies wholly below the one before.
                EXPECT_GT(result.lines[i - 1].boundingBox.minY(), line.boundingBox.maxY()) << "not below the line above";
            }
        }
    }
}

TEST(TextRecognition, ImagesWithoutTextGiveNoLines)
{
    const struct Case {
        const char* name;
        VexoVisionImage image;
    } cases[] = {
        {"a blank page", visionImage(readFixture("blank.png"))},
        {"an image smaller than a letter", visionImage(readFixture("tiny.png"))},
        {"an image without pixels", VexoVisionImage{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool accurate : {true, false}) {
            // An empty language list falls back to English, as the next test's first case shows.
            const VexoOCRResult result = VexoVisionServices::recognizeText(c.image, {}, accurate);
            EXPECT_TRUE(result.lines.empty());
            EXPECT_EQ(result.fullText(), "");
        }
    }
}

// Region subtags and case are dropped, whether joined with - or _, and duplicates collapse in
// first-seen order. Three-letter codes pass through, and an empty list gives eng. zh-Hant,
// yue-Hant and zh-TW map to chi_tra; zh-Hans and yue-Hans map to chi_sim.
TEST(TextRecognition, LanguageIdentifiersBecomeModelNames)
{
    using vexo::vision::tesseractLanguages;
    const struct Case {
        std::vector<std::string> identifiers;
        std::vector<std::string> codes;
    } cases[] = {
        {{}, {"eng"}},
        {{"en"}, {"eng"}},
        {{"en-US", "en_GB", "EN"}, {"eng"}},
        {{"tr", "en"}, {"tur", "eng"}},
        {{"de-DE", "pt-BR", "fr"}, {"deu", "por", "fra"}},
        {{"zh-Hans", "zh-Hant", "zh-TW", "zh"}, {"chi_sim", "chi_tra"}},
        {{"yue-Hant", "yue-Hans"}, {"chi_tra", "chi_sim"}},
        {{"nb", "no"}, {"nor"}},
        {{"eng", "chi_sim"}, {"eng", "chi_sim"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> codes;
        for (const auto& language : tesseractLanguages(c.identifiers)) {
            codes.push_back(language.code);
        }
        EXPECT_EQ(codes, c.codes) << testing::PrintToString(c.identifiers);
    }
    // Nothing an identifier holds may reach the engine as a file name.
    for (const std::string identifier : {"xx", "", "../eng", "eng/../../x", "en-US/../eng", "klingon"}) {
        SCOPED_TRACE(identifier);
        try {
            VexoVisionServices::recognizeText(VexoVisionImage{}, {"en", identifier}, true);
            ADD_FAILURE() << "accepted";
        } catch (const VexoVisionError& error) {
            EXPECT_EQ(error.domain(), VexoVisionError::engineDomain);
            EXPECT_EQ(error.code(), static_cast<int>(VexoVisionError::EngineCode::languageUnavailable));
            EXPECT_NE(std::string(error.what()).find("“" + identifier + "”"), std::string::npos) << error.what();
        }
    }
}

// A model folder with English alone: Turkish is a language the engine knows but cannot load here.
TEST(TextRecognition, ALanguageWithoutItsModelFailsNamingIt)
{
    // Skipped where the English model is not at this path.
    const std::filesystem::path installed = "/usr/share/tesseract-ocr/5/tessdata/eng.traineddata";
    if (!std::filesystem::exists(installed)) {
        GTEST_SKIP() << "the English model is not where Debian installs it";
    }
    vexo::test::TestDir folder;
    // A temporary folder holding only a link to the English model, set as TESSDATA_PREFIX for the
    // cases below.
    folder.makeSymlink("eng.traineddata", installed.string());
    const vexo::test::EnvironmentOverride models("TESSDATA_PREFIX", folder.path().c_str());
    const VexoVisionImage page = visionImage(readFixture("page.png"));

    const struct Case {
        std::vector<std::string> languages;
        bool accurate;
    } cases[] = {{{"tr"}, true}, {{"en", "tr-TR"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.languages));
        try {
            VexoVisionServices::recognizeText(page, c.languages, c.accurate);
            ADD_FAILURE() << "no error";
        } catch (const VexoVisionError& error) {
            EXPECT_EQ(error.domain(), VexoVisionError::engineDomain);
            EXPECT_EQ(error.code(), static_cast<int>(VexoVisionError::EngineCode::languageUnavailable));
            EXPECT_NE(std::string(error.what()).find("(tur)"), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find("(eng)"), std::string::npos) << error.what();
        }
    }
    // English alone still reads from the same folder.
    EXPECT_EQ(texts(VexoVisionServices::recognizeText(page, {"en"}, true)), pageLines);
}

// Each thread gets an engine of its own from the pool; the results match one thread's.
TEST(TextRecognition, ConcurrentCallsGiveTheSequentialResults)
{
    const VexoVisionImage page = visionImage(readFixture("page.png"));
    const VexoVisionImage photo = visionImage(readFixture("photo.png"));
    // The expected results come from one thread before any others start.
    const VexoOCRResult expectedText = VexoVisionServices::recognizeText(page, {"en"}, true);
    const VexoFeaturePrint expectedPrint = VexoVisionServices::featurePrint(photo);
    const VexoVector expectedOffset = VexoVisionServices::translationalOffset(page, photo);

    constexpr int threadCount = 4;
    std::vector<VexoOCRResult> textResults(threadCount);
    std::vector<VexoFeaturePrint> printResults(threadCount);
    std::vector<VexoVector> offsetResults(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // i is captured by value, and each thread writes only its own slot of vectors sized
        // beforehand, so no locking or reallocation is needed.
        threads.emplace_back([&, i] {
            textResults[static_cast<std::size_t>(i)] = VexoVisionServices::recognizeText(page, {"en"}, true);
            printResults[static_cast<std::size_t>(i)] = VexoVisionServices::featurePrint(photo);
            offsetResults[static_cast<std::size_t>(i)] = VexoVisionServices::translationalOffset(page, photo);
        });
    }
    // All threads are joined before any result is read.
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int i = 0; i < threadCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(textResults[static_cast<std::size_t>(i)], expectedText);
        EXPECT_EQ(printResults[static_cast<std::size_t>(i)], expectedPrint);
        EXPECT_EQ(offsetResults[static_cast<std::size_t>(i)], expectedOffset);
    }
}
