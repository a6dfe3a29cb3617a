// The metadata, tags, permissions, checksums, attributes and hand-off cards on real files: the "~" rule, the
// tag circles and their toggles, the mode's bit flips (a refused one on a read-only mount), the digests
// against the coreutils' and the verify verdicts, attribute rows and removal, and the suggested siblings.
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <array>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Support/RightToLeftSupport.h"
#include "Support/InspectorTestModel.h"
#include "TestSupport/MountNamespace.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Views/Inspector/InspectorAttributesCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorChecksumsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHandoffCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorHandoffChip.h"
#include "VexoTreskApp/Views/Inspector/InspectorMetadataCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPermissionCell.h"
#include "VexoTreskApp/Views/Inspector/InspectorPermissionsCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Inspector/InspectorQuarantineCard.h"
#include "VexoTreskApp/Views/Inspector/InspectorTagSwatch.h"
#include "VexoTreskApp/Views/Inspector/InspectorTagsCard.h"

namespace {

using vexo::app::InspectorChecksumsCard;
using vexo::app::InspectorMetadataCard;
using vexo::app::InspectorPermissionsCard;
using vexo::app::test::InspectorTestModel;

// Runs a shell command and returns its output up to the first space, which for the coreutils sum
// tools is the hex digest that comes before the file name. If popen fails, nothing is read and the
// result is an empty string.
std::string detailCardsToolOutput(const std::string& command)
{
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        ::pclose(pipe);
    }
    // When there is no space, find returns npos and substr(0, npos) keeps the whole output,
    // trailing newline included.
    return output.substr(0, output.find(' '));
}

// Keeps only the permission and special bits (07777) and drops the file-type bits, so the result
// compares directly with literals such as 0744. The stat result is not checked; on failure the
// zero-initialised struct yields 0.
std::uint16_t detailCardsMode(const std::string& path)
{
    struct stat info {};
    ::stat(path.c_str(), &info);
    return static_cast<std::uint16_t>(info.st_mode & 07777);
}

std::string detailCardsValueText(QWidget* row)
{
    // A metadata row keeps its value in a child VexoTextLine named "kvValue". A row without that
    // child makes findChild return null, and the dereference crashes.
    return row->findChild<VexoTextLine*>(QStringLiteral("kvValue"))->text().toStdString();
}

// Each case pairs an item path with the location expected for the home folder "/home/…/" given
// with a trailing slash. The tilde appears only for items strictly below home. An item directly in
// home shows home's full path. A folder whose name merely begins with home's name keeps its
// absolute path. A trailing slash on a folder item is dropped before its parent is taken, so
// ".../deep/er/" gives "~/Documents/deep".
TEST(InspectorMetadataCard, LocationUsesTheTildeOnlyBelowTheHomeFolder)
{
    const struct Case {
        const char* item;
        const char* expected;
    } cases[] = {
        {"/home/alice/Documents/a.txt", "~/Documents"},
        {"/home/alice/a.txt", "/home/alice"},
        {"/home/alice/Documents/deep/er/", "~/Documents/deep"},
        {"/home/alicex/a.txt", "/home/alicex"},
        {"/media/disk/a.txt", "/media/disk"},
    };
    for (const Case& c : cases) {
        // Streaming the item path names the failing case in the report.
        EXPECT_EQ(InspectorMetadataCard::locationText(c.item, "/home/alice/"), c.expected) << c.item;
    }
}

TEST(InspectorMetadataCard, ShowsTheRowsWithTheItemsPathAsTheLocationsTooltip)
{
    InspectorTestModel fixture;
    // The fixture's "home" folder serves as the home directory, so a file in home/Documents is
    // expected to read "~/Documents".
    const std::string file = fixture.dir.makeFile("home/Documents/report.txt", "words");
    fixture.inspect(file);
    const auto& rows = fixture.panel->metadataCard()->keyValueRows();
    // Rows 0, 1 and 4 are read below, so fewer than five rows would index past the end.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(detailCardsValueText(rows[0]), "~/Documents");
    EXPECT_EQ(rows[0]->toolTip().toStdString(), file);
    EXPECT_EQ(detailCardsValueText(rows[1]), "text/plain");
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("kvKey"))->text().toStdString(), "MIME");
    EXPECT_EQ(rows[4]->findChild<QLabel*>(QStringLiteral("kvKey"))->text().toStdString(), "Modified");

    // A file directly in home shows the home path itself rather than a tilde, the same rule as the
    // second case of the tilde test.
    fixture.inspect(fixture.dir.makeFile("home/top.txt", "x"));
    EXPECT_EQ(detailCardsValueText(fixture.panel->metadataCard()->keyValueRows()[0]), fixture.home);
    // After the language switch the rows are fetched again. The keys are translated, and "MIME"
    // reads the same in both languages.
    fixture.setLanguage("tr");
    const auto& turkish = fixture.panel->metadataCard()->keyValueRows();
    EXPECT_EQ(turkish[0]->findChild<QLabel*>(QStringLiteral("kvKey"))->text().toStdString(), "Konum");
    EXPECT_EQ(turkish[1]->findChild<QLabel*>(QStringLiteral("kvKey"))->text().toStdString(), "MIME");
}

TEST(InspectorMetadataCard, ValuesReadLeftToRightInARightToLeftInterface)
{
    // The guard is constructed before the fixture and lives for the whole test, so the panel is
    // built under the right-to-left setting it provides.
    const vexo::app::test::RightToLeftRun rightToLeft;
    InspectorTestModel fixture;
    // Ten thousand bytes give the size row a number followed by a unit ending in "B".
    fixture.inspect(fixture.dir.makeFile("home/Documents/report.txt", std::string(10000, 'x')));
    const auto& rows = fixture.panel->metadataCard()->keyValueRows();
    ASSERT_GE(rows.size(), 3u);
    // "~/Documents", not "Documents/~"; "12 KB" (or however much is allocated), not "KB 12".
    const struct Case {
        QWidget* row;
        QString first;
        QString last;
    } cases[] = {{rows[0], QStringLiteral("~"), QStringLiteral("Documents")},
                 {rows[2], QString(), QStringLiteral("B")}};
    for (const Case& c : cases) {
        const QString text = c.row->findChild<VexoTextLine*>(QStringLiteral("kvValue"))->text();
        // An empty "first" means the size row, where the run starts at the first digit rather than
        // at a fixed string.
        const int first = c.first.isEmpty() ? static_cast<int>(text.indexOf(QRegularExpression(QStringLiteral("[0-9]"))))
                                            : static_cast<int>(text.indexOf(c.first));
        // This is the index of the final character of the last occurrence. For "~/Documents",
        // "Documents" starts at 2 with length 9, giving 2 + 9 - 1 = 10.
        const int last = static_cast<int>(text.lastIndexOf(c.last) + c.last.size() - 1);
        ASSERT_GE(first, 0) << text.toStdString();
        // If last is not after first, the drawn-position comparison below would mean nothing, so
        // the test stops there.
        ASSERT_GT(last, first) << text.toStdString();
        // Inner characters: the first and last of a run stand where two runs meet, which has two places.
        EXPECT_GT(vexo::app::test::drawnX(text, QFont(), last), vexo::app::test::drawnX(text, QFont(), first + 1)) << text.toStdString();
    }
}

TEST(InspectorTagsCard, MarksColourNamesInEitherLanguageAndTogglesTheNameAsWritten)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/tagged.txt", "x");
    // The tags attribute is a comma-separated list. Swatch 0 is expected marked with tooltip "Red"
    // from the Turkish spelling, so a colour name in either language marks its swatch. "Project X"
    // is no colour and marks none.
    ASSERT_TRUE(fixture.dir.setXattr("home/tagged.txt", "user.xdg.tags", "Kırmızı,Project X"));
    fixture.inspect(file);
    const auto& swatches = fixture.panel->tagsCard()->swatches();
    EXPECT_TRUE(swatches[0]->isMarked());
    for (std::size_t index = 1; index < swatches.size(); ++index) {
        EXPECT_FALSE(swatches[index]->isMarked()) << index;
    }
    EXPECT_EQ(swatches[0]->toolTip().toStdString(), "Red");
    EXPECT_EQ(swatches[0]->color().rgb(), QColor(255, 90, 110).rgb());

    // Clicking the marked swatch removes the tag as it was written, leaving only the other tag.
    // settle lets the write reach the model's report.
    swatches[0]->click();
    fixture.settle();
    EXPECT_FALSE(fixture.panel->tagsCard()->swatches()[0]->isMarked());
    EXPECT_EQ((*fixture.model->inspectionReport)->finderTags, std::vector<std::string>{"Project X"});

    // Swatch 4 is Blue. Marking it appends the English name after the existing tags.
    swatches[4]->click();
    fixture.settle();
    EXPECT_TRUE(swatches[4]->isMarked());
    EXPECT_EQ((*fixture.model->inspectionReport)->finderTags, (std::vector<std::string>{"Project X", "Blue"}));
    fixture.setLanguage("tr");
    // The same swatch object survives the language switch; only its tooltip changes.
    EXPECT_EQ(swatches[4]->toolTip().toStdString(), "Mavi");
}

TEST(InspectorPermissionsCard, FlipsOneBitAndKeepsTheSpecialBits)
{
    // Each case toggles the bit value << shift in mode: shift 6 is owner, 3 group, 0 others. For
    // example, 0644 with 1<<6 sets 0100, giving 0744. 04755 with 4<<0 clears 04, giving 04751, and
    // keeps the 04000 bit. 01777 with 2<<0 keeps the 01000 bit.
    const struct Case {
        std::uint16_t mode;
        std::uint16_t value;
        int shift;
        std::uint16_t expected;
    } cases[] = {
        {0644, 1, 6, 0744},
        {04755, 4, 0, 04751},
        {0, 2, 3, 020},
        {0, 1, 0, 01},
        {01777, 2, 0, 01775},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InspectorPermissionsCard::flipped(c.mode, c.value, c.shift), c.expected) << std::oct << c.mode;
    }
    // octalText drops the special bits and pads to three digits: 04755 gives "755", 07 gives "007"
    // and 0 gives "000".
    EXPECT_EQ(InspectorPermissionsCard::octalText(04755).toStdString(), "755");
    EXPECT_EQ(InspectorPermissionsCard::octalText(07).toStdString(), "007");
    EXPECT_EQ(InspectorPermissionsCard::octalText(0).toStdString(), "000");
}

TEST(InspectorPermissionsCard, AClickChangesTheFileAndTheNewReportRedrawsTheMatrix)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/mode.txt", "x", 0644);
    fixture.inspect(file);
    auto* card = fixture.panel->permissionsCard();
    // Rows run owner, group, others, and columns run read, write, execute. With 0644, owner read
    // (0,0) is set and owner execute (0,2) is clear.
    EXPECT_EQ(card->octalLabel()->text().toStdString(), "644");
    EXPECT_TRUE(card->cell(0, 0)->isBitSet());
    EXPECT_FALSE(card->cell(0, 2)->isBitSet());

    card->cell(0, 2)->click();
    fixture.settle();
    // Reading the mode from disk shows that the click changed the file itself and not only the
    // matrix.
    EXPECT_EQ(detailCardsMode(file), 0744);
    EXPECT_EQ(card->octalLabel()->text().toStdString(), "744");
    EXPECT_TRUE(card->cell(0, 2)->isBitSet());
    EXPECT_EQ(fixture.toast(), "chmod 744 ✓");

    // The special bit is set outside the app. The label still shows only the three permission
    // digits.
    ASSERT_EQ(::chmod(file.c_str(), 04755), 0);
    fixture.inspect(file);
    EXPECT_EQ(card->octalLabel()->text().toStdString(), "755");
    // Cell (2,0) is others' read. Clearing it gives 04751, so the setuid bit survives the app's
    // chmod.
    card->cell(2, 0)->click();
    fixture.settle();
    EXPECT_EQ(detailCardsMode(file), 04751);

    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    fixture.inspect(file);
    EXPECT_EQ(card->octalLabel()->text().toStdString(), "000");
    // Index 0 to 8 maps to row cell / 3 and column cell % 3, which covers all nine cells once.
    for (int cell = 0; cell < 9; ++cell) {
        EXPECT_FALSE(card->cell(cell / 3, cell % 3)->isBitSet());
    }
    // Row 1, column 1 is group write, so 0 becomes 020.
    card->cell(1, 1)->click();
    fixture.settle();
    EXPECT_EQ(detailCardsMode(file), 020);
}

TEST(InspectorPermissionsCard, AChangeRefusedOnAReadOnlyMountLeavesTheMatrixAndToastsTheError)
{
    // Mounting needs a private mount namespace. Without one the test skips rather than fails.
    if (!vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    InspectorTestModel fixture;
    const std::string folder = fixture.dir.makeFolder("home/frozen");
    const std::string file = fixture.dir.makeFile("home/frozen/locked.txt", "x", 0644);
    // The folder is bound onto itself and then that bind is remounted read-only. A bind mount's
    // flags take effect only through a separate remount, hence two calls.
    ASSERT_EQ(::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    fixture.inspect(file);
    auto* card = fixture.panel->permissionsCard();
    card->cell(0, 2)->click();
    fixture.settle();
    // chmod fails on the read-only mount, so the toast is an error and both the file mode and the
    // label stay at 644.
    EXPECT_TRUE(*fixture.model->toastIsError);
    EXPECT_EQ(detailCardsMode(file), 0644);
    EXPECT_EQ(card->octalLabel()->text().toStdString(), "644");
    ::umount2(folder.c_str(), MNT_DETACH);
}

TEST(InspectorChecksumsCard, JudgesThePastedTextAsTheVerifyRulesSay)
{
    // The report holds the path, a size of 3, then the 32-, 40- and 64-character hex digests, read
    // by the card as MD5, SHA-1 and SHA-256.
    const FileChecksumReport report{"/x", 3, "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"};
    using Verdict = InspectorChecksumsCard::Verdict;
    const struct Case {
        std::string input;
        Verdict expected;
    } cases[] = {
        {"  A9993E364706816ABA3E25717850C26C9CD0D89D \n", Verdict::match},
        {"a9993e364706816aba3e2571 7850c26c9cd0d89d", Verdict::mismatch},
        {"SHA-1: a9993e364706816aba3e25717850c26c9cd0d89d", Verdict::mismatch},
        {"900150983cd24fb0d6963f7d28e17f72", Verdict::match},
        {report.sha256, Verdict::match},
        {"   \n ", Verdict::none},
        {"", Verdict::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InspectorChecksumsCard::verdict(c.input, report), c.expected) << c.input;
    }
}

TEST(InspectorChecksumsCard, ComputesTheCoreutilsDigestsCopiesThemAndForgetsThemAfterAModeChange)
{
    InspectorTestModel fixture;
    const std::string file = fixture.dir.makeFile("home/digest.txt", "The quick brown fox\n", 0644);
    fixture.inspect(file);
    auto* card = fixture.panel->checksumsCard();
    // No digests are shown until Calculate is pressed.
    EXPECT_TRUE(card->resultArea()->isHidden());
    EXPECT_EQ(card->calculateButton()->text().toStdString(), "Calculate");

    // Calculation finishes only after the event loop runs. Right after the click the button is
    // disabled and the spinner shows, and settle waits for the result.
    card->calculateButton()->click();
    EXPECT_FALSE(card->calculateButton()->isEnabled());
    EXPECT_FALSE(card->spinner()->isHidden());
    fixture.settle();
    EXPECT_TRUE(card->calculateButton()->isEnabled());
    ASSERT_FALSE(card->resultArea()->isHidden());
    ASSERT_EQ(card->hashRows().size(), 3u);
    // Reference digests come from the coreutils tools, in the card's row order SHA-256, SHA-1,
    // MD5. The path is single-quoted for the shell.
    const std::array<std::string, 3> digests{detailCardsToolOutput("sha256sum '" + file + "'"),
                                             detailCardsToolOutput("sha1sum '" + file + "'"),
                                             detailCardsToolOutput("md5sum '" + file + "'")};
    const std::array<std::string, 3> labels{"SHA-256", "SHA-1", "MD5"};
    for (std::size_t index = 0; index < 3; ++index) {
        EXPECT_EQ(card->digestLines()[index]->text().toStdString(), digests[index]);
        // Each copy button puts its own digest on the clipboard and toasts its label.
        card->copyButtons()[index]->click();
        EXPECT_EQ(InspectorTestModel::clipboardText(), digests[index]);
        EXPECT_EQ(fixture.toast(), labels[index] + " copied");
    }

    // Typed text keeps the field's cursor: the model's echo of it sets nothing.
    card->verifyField()->setFocus();
    // The uppercased MD5 is typed key by key. The cursor ending at 32, the digest's length, shows
    // that the model's echo did not reset the field.
    QTest::keyClicks(card->verifyField(), QString::fromStdString(digests[2]).toUpper());
    EXPECT_EQ(card->verifyField()->cursorPosition(), 32);
    EXPECT_EQ(*fixture.model->expectedChecksumInput, QString::fromStdString(digests[2]).toUpper().toStdString());
    EXPECT_EQ(card->shownVerdict(), InspectorChecksumsCard::Verdict::match);
    EXPECT_EQ(card->verdictLabel()->text().toStdString(), "Checksum matches!");
    // One extra character turns the verdict into a mismatch.
    QTest::keyClick(card->verifyField(), Qt::Key_X);
    EXPECT_EQ(card->verdictLabel()->text().toStdString(), "Mismatch!");

    // A mode change through the permissions card discards the digests, the verify text and the
    // verdict row.
    fixture.panel->permissionsCard()->cell(0, 2)->click();
    fixture.settle();
    EXPECT_TRUE(card->resultArea()->isHidden());
    EXPECT_TRUE(card->verifyField()->text().isEmpty());
    EXPECT_TRUE(card->verdictRow()->isHidden());
}

TEST(InspectorChecksumsCard, CalculateOnAFolderEndsInAnErrorToastAndNoRows)
{
    InspectorTestModel fixture;
    // A folder has no content to hash, so Calculate ends in an error toast and the result area
    // stays hidden.
    fixture.inspect(fixture.dir.makeFolder("home/folder"));
    fixture.panel->checksumsCard()->calculateButton()->click();
    fixture.settle();
    EXPECT_TRUE(*fixture.model->toastIsError);
    EXPECT_TRUE(fixture.panel->checksumsCard()->resultArea()->isHidden());
}

TEST(InspectorAttributesCard, CountsListsAndRemovesAttributesWithoutAsking)
{
    InspectorTestModel fixture;
    const std::string plain = fixture.dir.makeFile("home/plain.txt", "x");
    fixture.inspect(plain);
    auto* card = fixture.panel->attributesCard();
    // The title carries the attribute count. With zero attributes, the empty note shows instead of
    // rows.
    EXPECT_EQ(card->titleLabel()->text().toStdString(), "XATTR (0)");
    EXPECT_FALSE(card->emptyNote()->isHidden());
    EXPECT_EQ(card->emptyNote()->text().toStdString(), "No extended attributes");

    const std::string file = fixture.dir.makeFile("home/Downloads/got.bin", "x");
    // Three attributes are set: a 57-byte note, an origin URL, and an empty user.a. The checks
    // below show rows sorted by name.
    ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/got.bin", "user.note", std::string(57, 'n')));
    ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/got.bin", "user.xdg.origin.url", "https://example.invalid/f"));
    ASSERT_TRUE(fixture.dir.setXattr("home/Downloads/got.bin", "user.a", ""));
    fixture.inspect(file);
    EXPECT_EQ(card->titleLabel()->text().toStdString(), "XATTR (3)");
    EXPECT_TRUE(card->emptyNote()->isHidden());
    ASSERT_EQ(card->attributeRows().size(), 3u);
    const auto lines = [&](std::size_t row) {
        const auto& pair = card->attributeLines()[row];
        return std::array<VexoTextLine*, 2>{pair.first, pair.second};
    };
    EXPECT_EQ(lines(0)[0]->text().toStdString(), "user.a");
    // The second line is the value's size, a middle dot, then the value, so an empty value reads
    // "0 B · ".
    EXPECT_EQ(lines(0)[1]->text().toStdString(), "0 B · ");
    EXPECT_EQ(lines(1)[0]->text().toStdString(), "user.note");
    EXPECT_TRUE(lines(1)[1]->text().startsWith(QStringLiteral("57 B · ")));
    EXPECT_EQ(lines(2)[0]->text().toStdString(), "user.xdg.origin.url");
    // The origin URL attribute makes the quarantine card visible. Removing it below hides the card
    // again.
    ASSERT_FALSE(fixture.panel->quarantineCard()->isHidden());

    // In sorted order, button 2 belongs to user.xdg.origin.url. The removal asks for no
    // confirmation and takes effect once settled.
    card->removeButtons()[2]->click();
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "Removed attribute user.xdg.origin.url");
    EXPECT_EQ(card->titleLabel()->text().toStdString(), "XATTR (2)");
    EXPECT_TRUE(fixture.panel->quarantineCard()->isHidden());
    // getxattr with a null buffer returns the size or -1, so a negative result shows the attribute
    // is gone from disk.
    EXPECT_LT(::getxattr(file.c_str(), "user.xdg.origin.url", nullptr, 0), 0);
}

TEST(InspectorHandoffCard, OffersSixSiblingsForARepositoryFolderAndFiveWithoutGit)
{
    InspectorTestModel fixture;
    const std::string folder = fixture.dir.makeFolder("home/project");
    fixture.inspect(folder);
    auto* card = fixture.panel->handoffCard();
    EXPECT_EQ(card->titleLabel()->text().toStdString(), "VEXORA SUITE");
    // A plain folder gets five chips. A .git folder inside adds a sixth, placed first.
    EXPECT_EQ(card->chips().size(), 5u);

    fixture.dir.makeFolder("home/project/.git");
    fixture.inspect(folder);
    ASSERT_EQ(card->chips().size(), 6u);
    EXPECT_EQ(card->shownApps().front(), VexoSuiteApp::vexoXentrel);
    EXPECT_EQ(card->chips().front()->text().toStdString(), "VexoXentrel");
    for (auto* chip : card->chips()) {
        // Every chip's symbol name must exist in VexoSymbols.
        EXPECT_TRUE(VexoSymbols::contains(chip->symbolName())) << chip->symbolName().toStdString();
    }
    fixture.setLanguage("tr");
    EXPECT_EQ(card->titleLabel()->text().toStdString(), "VEXORA EKOSİSTEMİ");
    // The title is translated, but app names stay as they are.
    EXPECT_EQ(card->chips().front()->text().toStdString(), "VexoXentrel");
}

// A chip hands the inspected item to its sibling: here the bus sibling's command-line tool on the search
// path, which records what it got.
TEST(InspectorHandoffCard, AChipHandsTheInspectedFolderToItsSibling)
{
    InspectorTestModel fixture;
    const std::string record = fixture.dir / "albrin.txt";
    // The script writes each argument on its own line to a temporary file and then renames it into
    // place. The record therefore appears only when complete, and waitUntil can test for existence
    // alone.
    fixture.dir.makeFile("bin/vexoalbrin", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp'\nmv '" + record +
                                               ".tmp' '" + record + "'\n",
                         0755);
    const char* searchPath = std::getenv("PATH");
    // The fixture's bin folder goes first on PATH, so the chip's launch finds the script before
    // any other program of that name.
    vexo::test::EnvironmentOverride path("PATH", (fixture.dir / "bin" + ":" + (searchPath ? searchPath : "")).c_str());
    // XDG_DATA_DIRS is pointed at a fresh, empty folder of the fixture.
    vexo::test::EnvironmentOverride dataDirs("XDG_DATA_DIRS", fixture.dir.makeFolder("sys").c_str());
    const std::string folder = fixture.dir.makeFolder("home/photos");
    fixture.inspect(folder);
    auto* card = fixture.panel->handoffCard();
    const auto& apps = card->shownApps();
    const auto albrin = std::find(apps.begin(), apps.end(), VexoSuiteApp::vexoAlbrin);
    ASSERT_NE(albrin, apps.end());
    // A chip's index equals its app's position in shownApps.
    card->chips()[static_cast<std::size_t>(albrin - apps.begin())]->click();
    fixture.settle();
    EXPECT_EQ(fixture.toast(), "Opened in VexoAlbrin");
    ASSERT_TRUE(InspectorTestModel::waitUntil([&] { return std::filesystem::exists(record); }));
    std::ifstream in(record);
    const std::string handed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The sibling is expected to receive "index", the folder path and "--json", one per line.
    EXPECT_EQ(handed, "index\n" + folder + "\n--json\n");
}

} // namespace
