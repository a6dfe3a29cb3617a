// The preview card on files of every kind the engine previews: text with and without a final line break,
// JSON, a picture whose thumbnail arrives later, a JPEG with EXIF facts and no pixels, a PDF, zip archives of
// 30 and 0 entries, a binary file, an empty folder; and the copy button.
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../VexoTreskCoreTests/InspectorTestSupport.h"
#include "Support/InspectorTestModel.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Views/Inspector/InspectorMediaSlot.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewBox.h"
#include "VexoTreskApp/Views/Inspector/InspectorPreviewCard.h"

namespace {

using vexo::app::InspectorPreviewBox;
using vexo::app::InspectorPreviewCard;
using vexo::app::TreskIconCache;
using vexo::app::test::InspectorTestModel;

// Hands back the panel's preview card by reference. Several tests keep this reference across a
// later inspect call and read the new file's preview from it, so they depend on the panel keeping
// one card object.
InspectorPreviewCard& previewOf(InspectorTestModel& fixture) { return *fixture.panel->previewCard(); }

// The line count treats a final line break as opening one more, empty line. "alpha\nbeta\ngamma"
// has two breaks and counts 3 lines, while the same text with a trailing break counts 4.
TEST(InspectorPreviewCard, CountsTheLinesOfATextWithAndWithoutAFinalBreak)
{
    InspectorTestModel fixture;
    // Each case pairs a file name, its exact contents and the footer expected under the preview.
    const struct Case {
        const char* name;
        const char* text;
        const char* footer;
    } cases[] = {
        {"three.txt", "alpha\nbeta\ngamma", "3 lines · UTF-8"},
        {"four.txt", "alpha\nbeta\ngamma\n", "4 lines · UTF-8"},
    };
    for (const Case& c : cases) {
        // Every inspect replaces the report shown, so each case reads the card of its own file
        // only.
        fixture.inspect(fixture.dir.makeFile(std::string("home/") + c.name, c.text));
        auto& card = previewOf(fixture);
        ASSERT_NE(card.previewBox(), nullptr) << c.name;
        // The box shows the file's text unaltered, trailing break included.
        EXPECT_EQ(card.previewBox()->text().toStdString(), c.text);
        EXPECT_EQ(card.footerLabel()->text().toStdString(), c.footer);
    }
    // After the language switch the footer is rebuilt for the file still inspected, four.txt, so
    // the Turkish text keeps its count of 4.
    fixture.setLanguage("tr");
    EXPECT_EQ(previewOf(fixture).footerLabel()->text().toStdString(), "4 satır · UTF-8");
}

TEST(InspectorPreviewCard, ShowsThePrettyPrintedJSON)
{
    InspectorTestModel fixture;
    // The JSON is written on one line with no spaces, so a line break in the preview can only come
    // from reformatting.
    fixture.inspect(fixture.dir.makeFile("home/data.json", R"({"b":1,"a":[true]})"));
    auto& card = previewOf(fixture);
    ASSERT_NE(card.previewBox(), nullptr);
    EXPECT_TRUE(card.previewBox()->text().contains(QStringLiteral("\n")));
    // Only the suffix is pinned, because the line count before it depends on how the formatter
    // lays the text out.
    EXPECT_TRUE(card.footerLabel()->text().endsWith(QStringLiteral(" · JSON (Formatted)")));
}

TEST(InspectorPreviewCard, TheTextBoxStopsAt155PointsScrollsAndCopiesTheWholeExcerpt)
{
    InspectorTestModel fixture;
    std::string text;
    // Eighty short lines are far more than the capped text box can show at once.
    for (int line = 0; line < 80; ++line) {
        text += "line " + std::to_string(line) + "\n";
    }
    fixture.inspect(fixture.dir.makeFile("home/long.txt", text));
    // Heights are only measured after layout has run.
    fixture.layOut();
    auto& card = previewOf(fixture);
    EXPECT_EQ(card.previewBox()->editor()->height(), 155);
    // The box is the editor plus 16 points of its own, so 155 becomes 171.
    EXPECT_EQ(card.previewBox()->height(), 155 + 16);
    EXPECT_TRUE(card.previewBox()->editor()->isReadOnly());
    EXPECT_TRUE(card.previewBox()->editor()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // A positive scroll range shows that the content overflows the capped editor rather than the
    // editor growing.
    EXPECT_GT(card.previewBox()->editor()->verticalScrollBar()->maximum(), 0);

    // The copy takes the whole excerpt, all eighty lines, not only the part scrolled into view.
    card.copyButton()->click();
    EXPECT_EQ(InspectorTestModel::clipboardText(), text);
    EXPECT_EQ(fixture.toast(), "Preview text copied");
    EXPECT_FALSE(*fixture.model->toastIsError);
}

TEST(InspectorPreviewCard, TheHexBoxNeverWrapsScrollsSidewaysAndStopsAt120Points)
{
    InspectorTestModel fixture;
    std::string bytes;
    for (int value = 0; value < 512; ++value) {
        // Every multiple of 7 becomes a NUL byte, which makes the file binary. The other values
        // keep their own byte, so the file starts 00 01 02.
        bytes += static_cast<char>(value % 7 == 0 ? 0 : value % 256);
    }
    fixture.inspect(fixture.dir.makeFile("home/blob.bin", bytes));
    fixture.layOut();
    auto& card = previewOf(fixture);
    ASSERT_NE(card.previewBox(), nullptr);
    EXPECT_EQ(card.previewBox()->kind(), InspectorPreviewBox::Kind::hexDump);
    // Without wrapping, each dump row stays on one line and wider rows scroll sideways, as checked
    // below.
    EXPECT_EQ(card.previewBox()->editor()->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_LE(card.previewBox()->editor()->height(), 120);
    EXPECT_EQ(card.previewBox()->editor()->height(), 120);
    EXPECT_GT(card.previewBox()->editor()->horizontalScrollBar()->maximum(), 0);
    // The dump begins with the offset column 0000, followed by the first bytes in hex.
    EXPECT_TRUE(card.previewBox()->text().startsWith(QStringLiteral("0000  00 01 02")));
}

TEST(InspectorPreviewCard, ListsTheFirstEightOfThirtyArchiveEntriesAndNoneOfAnEmptyArchive)
{
    InspectorTestModel fixture;
    const std::string folder = fixture.dir.makeFolder("home/zipped");
    // The command runs from inside the folder so the entries carry bare names, and it writes the
    // archive one level up, into home. It needs a zip tool on the PATH, and the assertion below
    // stops the test if the command fails.
    std::string command = "cd '" + folder + "' && zip -q ../thirty.zip";
    for (int index = 0; index < 30; ++index) {
        const std::string name = "f" + std::to_string(index) + ".txt";
        fixture.dir.makeFile("home/zipped/" + name, name);
        command += " " + name;
    }
    ASSERT_EQ(std::system(command.c_str()), 0);
    fixture.inspect(fixture.home + "/thirty.zip");
    auto& card = previewOf(fixture);
    ASSERT_NE(card.summaryLabel(), nullptr);
    EXPECT_EQ(card.summaryLabel()->text().toStdString(), "30 archived entries");
    // The summary counts all thirty entries, while only eight are listed.
    EXPECT_EQ(card.archiveLines().size(), 8u);

    // The end-of-central-directory record alone is a zip without entries.
    fixture.inspect(fixture.dir.makeFile("home/empty.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')));
    ASSERT_NE(card.summaryLabel(), nullptr);
    EXPECT_EQ(card.summaryLabel()->text().toStdString(), "0 archived entries");
    // An archive with no entries still gets a summary line but no listed entries.
    EXPECT_TRUE(card.archiveLines().empty());
}

TEST(InspectorPreviewCard, AnImagesThumbnailRowAppearsWhenItArrivesForTheCurrentReportOnly)
{
    InspectorTestModel fixture;
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    const std::string path = fixture.home + "/red.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));
    // Clears the failures recorded by the shared thumbnail cache before this picture's request is
    // made.
    TreskIconCache::shared().forgetThumbnailFailures();
    fixture.inspect(path);
    auto& card = previewOf(fixture);
    ASSERT_NE(card.summaryLabel(), nullptr);
    // The summary is read from the picture itself: 80 by 40 pixels in an RGB format.
    EXPECT_EQ(card.summaryLabel()->text().toStdString(), "80 × 40 px · RGB");
    // A PNG saved this way carries no EXIF facts, so no EXIF label is made.
    EXPECT_EQ(card.exifLabel(), nullptr);
    // The thumbnail is made asynchronously, so its row appears only after waiting, whereas the
    // summary above is there at once.
    ASSERT_TRUE(InspectorTestModel::waitUntil([&] { return card.thumbnailView() != nullptr; }));
    EXPECT_LE(card.thumbnailView()->height(), InspectorPreviewCard::kThumbnailMaxHeight);

    // A picture whose thumbnail lands after another item is shown draws nothing.
    QImage other(30, 30, QImage::Format_RGB32);
    other.fill(Qt::blue);
    const std::string late = fixture.home + "/blue.png";
    ASSERT_TRUE(other.save(QString::fromStdString(late)));
    // The text file is inspected straight after the blue picture, before that picture's thumbnail
    // can be ready.
    fixture.inspect(late);
    fixture.inspect(fixture.dir.makeFile("home/after.txt", "x"));
    // The outcome of this wait is not asserted, since the request may already be over. It only
    // gives a late thumbnail time to arrive before the check.
    InspectorTestModel::waitUntil([&] { return !TreskIconCache::shared().isThumbnailPending(QString::fromStdString(late), 420); });
    EXPECT_EQ(card.thumbnailView(), nullptr);
}

TEST(InspectorPreviewCard, AJpegWithoutPixelsKeepsItsSizeAndExifLinesAndHasNoPicture)
{
    InspectorTestModel fixture;
    using inspector_test::TiffEntry;
    // Seven bytes: the six letters and the NUL that ends an EXIF ASCII value.
    const std::string make = std::string("Vexora", 7);
    // The JPEG carries a Make entry and, in its EXIF directory, an ISO speed entry of 400 as a
    // single SHORT, with a 64 by 48 size in its header.
    const std::string path = fixture.dir.makeFile(
        "home/shot.jpg",
        inspector_test::jpegWithExif({TiffEntry{0x010F, 2, make, static_cast<std::uint32_t>(make.size())}},
                                     {TiffEntry{0x8827, 3, inspector_test::littleShort(400), 1}}, 64, 48, 3));
    fixture.inspect(path);
    auto& card = previewOf(fixture);
    ASSERT_NE(card.exifLabel(), nullptr);
    EXPECT_TRUE(card.exifLabel()->text().contains(QStringLiteral("ISO 400")));
    // The size comes from the JPEG header even though no pixels can be decoded.
    EXPECT_TRUE(card.summaryLabel()->text().startsWith(QStringLiteral("64 × 48 px · ")));
    // Waits until the cache has finished trying, so the null below means that no thumbnail came,
    // not that one was still on its way.
    InspectorTestModel::waitUntil([&] { return !TreskIconCache::shared().isThumbnailPending(QString::fromStdString(path), 420); });
    EXPECT_EQ(card.thumbnailView(), nullptr);
}

TEST(InspectorPreviewCard, APdfSlotStaysForTheNextPdfAndTakesItsFile)
{
    InspectorTestModel fixture;
    // The painter is declared after the writer, so it is destroyed first. That ends the painting
    // before the writer goes and leaves a finished file at the returned path.
    const auto makePdf = [&](const char* name) {
        const std::string path = fixture.home + "/" + name;
        QPdfWriter writer(QString::fromStdString(path));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("page"));
        return path;
    };
    const std::string first = makePdf("one.pdf");
    const std::string second = makePdf("two.pdf");
    fixture.inspect(first);
    auto& card = previewOf(fixture);
    auto* slot = card.mediaSlot();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->path().toStdString(), first);
    // A PDF preview is the slot alone, with no summary line.
    EXPECT_EQ(card.summaryLabel(), nullptr);
    fixture.inspect(second);
    // The second PDF reuses the same slot object and only changes the path it holds.
    EXPECT_EQ(card.mediaSlot(), slot);
    EXPECT_EQ(slot->path().toStdString(), second);
}

TEST(InspectorPreviewCard, AnEmptyFolderCountsNoDirectItems)
{
    InspectorTestModel fixture;
    fixture.inspect(fixture.dir.makeFolder("home/empty"));
    EXPECT_EQ(previewOf(fixture).summaryLabel()->text().toStdString(), "0 direct items");
    fixture.setLanguage("tr");
    // The summary follows the language without the folder being inspected again.
    EXPECT_EQ(previewOf(fixture).summaryLabel()->text().toStdString(), "0 doğrudan öğe");
}

} // namespace
