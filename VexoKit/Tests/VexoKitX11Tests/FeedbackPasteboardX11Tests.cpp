// The feedback composer's paste on a real X server: xclip, a second client, owns the clipboard and hands the
// image over through the selection protocol. Run by with-xvfb.sh on a private Xvfb.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFont>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/IsolatedHome.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/VexoFeedbackSheet.h"

namespace {

// Builds a 48 x 32 gradient with fixed pixel values and returns it encoded as PNG. For example,
// pixel (10, 4) is qRgb(50, 28, 200). The largest channels are 47*5 = 235 and 31*7 = 217, so no
// channel goes past 255.
QByteArray pasteboardX11Png()
{
    QImage image(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 5, y * 7, 200));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Wall-clock seconds since the epoch. The test reads this just before and just after the paste, to
// bracket the timestamp in the pasted file's name.
std::int64_t pasteboardX11Seconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

TEST(FeedbackPasteboardX11, ImageOwnedByAnotherClientArrivesByteForByte)
{
    if (QGuiApplication::platformName() != "xcb") {
        GTEST_SKIP() << "needs an X server";
    }
    if (QStandardPaths::findExecutable("xclip").isEmpty()) {
        GTEST_SKIP() << "xclip is not installed";
    }
    VexoLanguages::setCurrent(VexoLanguage::en);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray png = pasteboardX11Png();
    // xclip reads the image from a file, so the bytes go to disk first. The inner block closes the
    // QFile, which flushes it, before xclip starts.
    const QString shot = folder.filePath("shot.png");
    {
        QFile file(shot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png);
    }
    QProcess owner;
    // In the foreground, so this process knows it and ends it.
    owner.start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", shot});
    ASSERT_TRUE(owner.waitForStarted(5000));
    // The paste is only meaningful once xclip really owns the clipboard. The test polls for up to
    // 10 s until the clipboard offers image/png.
    const bool owned = QTest::qWaitFor(
        [] {
            const QMimeData* offer = QGuiApplication::clipboard()->mimeData();
            return offer != nullptr && offer->hasFormat("image/png");
        },
        10000);
    ASSERT_TRUE(owned) << "xclip never took the clipboard";

    VexoFeedbackSheet sheet("Vexo Tresk", {"2.1.0", "210"}, VexoProductPalette::deepCobalt, VexoLanguage::en,
                            std::nullopt, nullptr);
    sheet.resize(600, 620);
    sheet.show();
    // before and after bracket the paste, so the seconds in the generated filename must fall
    // between them.
    const std::int64_t before = pasteboardX11Seconds();
    sheet.pasteFromClipboard();
    const std::int64_t after = pasteboardX11Seconds();

    const auto& screenshots = sheet.uiState()->screenshots();
    ASSERT_EQ(screenshots.size(), 1u);
    // The pasted bytes must equal the PNG that was handed to xclip. Any re-encoding on the way
    // would change them.
    EXPECT_EQ(screenshots[0].data, png.toStdString());
    EXPECT_EQ(screenshots[0].mimeType, "image/png");
    std::smatch match;
    // The name must be exactly clipboard-<digits>.png. The digits are captured so they can be
    // compared with the bracketing seconds.
    ASSERT_TRUE(std::regex_match(screenshots[0].filename, match, std::regex("clipboard-([0-9]+)\\.png")));
    const std::int64_t seconds = std::stoll(match[1].str());
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(sheet.uiState()->statusHint(), std::optional<std::string>("Screenshot pasted from clipboard."));

    QTest::qWait(50);
    const QString picture = QString(VEXO_TEST_OUTPUT_DIR) + "/feedback-sheet-x11-pasted.png";
    sheet.grab().save(picture);

    // xclip keeps running until it is ended. Terminating it releases the clipboard, and the wait
    // reaps the process.
    owner.terminate();
    owner.waitForFinished(5000);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // When gtest only lists tests, no QApplication is created, so listing works without an X
    // display.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QApplication application(argc, argv);
    ::testing::AddGlobalTestEnvironment(new vexo::test::IsolatedHome);
    return RUN_ALL_TESTS();
}
