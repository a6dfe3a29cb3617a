// The version sheet's page with the real logger writing under the run's data folder, release logs and log
// files of our own, the offscreen clipboard and a stand-in file manager on the private session bus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "DesignTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VersionSheetTestSupport.h"
#include "VexoKitSuiteTests/SuiteTestSupport.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"
#include "VexoKitUI/Design/VexoVersionBadge.h"
#include "VexoKitUI/Design/VexoVersionSheetParts.h"

namespace {

using vexo::test::TestDir;
using vexo::test::versionsheet::logEntry;
using vexo::test::versionsheet::pumpFor;
using vexo::test::versionsheet::writeLogFile;
using vexo::test::versionsheet::writeReleaseLog;

// The version and build the logger stamps on each line, seen in copied lines as v2.1.0#57 and on
// the version card.
const VexoAppVersion kValVersion{"2.1.0", "57"};

// Builds a release record whose previous build is always one less than toBuild. Bump kind, section
// and translations keep the record's defaults.
VexoReleaseLogRecord valRelease(std::string timestamp, std::string app, std::string toVersion, std::int64_t toBuild,
                                   std::string summary, std::vector<std::string> details)
{
    VexoReleaseLogRecord record;
    record.timestamp = std::move(timestamp);
    record.app = std::move(app);
    record.toVersion = std::move(toVersion);
    record.toBuild = toBuild;
    record.fromBuild = toBuild - 1;
    record.summary = std::move(summary);
    record.details = std::move(details);
    return record;
}

// Collects the texts of all QLabel descendants with the given object name, in findChildren's
// order. The release tests expect that order to run newest block first.
std::vector<QString> valLabelTexts(const QWidget* parent, const char* name)
{
    std::vector<QString> texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(name)) {
        texts.push_back(label->text());
    }
    return texts;
}

using LogCell = VexoRuntimeLogRows::Cell;

// Reads the text of one cell of the card's log rows; row 0 is the newest entry.
QString valCell(const VexoRuntimeLogsCard& card, int row, LogCell cell) { return card.rows()->cellText(row, cell); }

// The application's own log under the run's data folder, emptied before and after each case.
class VersionSheetViewTest : public ::testing::Test {
protected:
    TestDir dir;
    // A real logger for VexoTresk with the default file size limit; its version callback always
    // answers kValVersion.
    VexoAppLogger logger{"VexoTresk", std::nullopt, VexoAppLogger::kDefaultMaxFileBytes, 5, [] { return kValVersion; }};
    // The bundle's resources folder sits inside the test's own folder, where writeReleaseLog puts
    // the release history.
    vexo::Bundle bundle{{}, dir / "Resources"};
    // Counts calls of the view's onClose. It stays zero when makeView is asked for no close
    // handler.
    int closes = 0;

    void SetUp() override { logger.clear(); }
    void TearDown() override { logger.clear(); }

    // Builds, sizes, shows and settles a view, so each test starts once both the log and the
    // releases have arrived. Without withClose, onClose stays empty, which makes the view
    // embedded.
    std::unique_ptr<VexoVersionAndLogsView> makeView(VexoLanguage language = VexoLanguage::en, bool withClose = true,
                                                     std::vector<VexoReleaseLogRecord> fallback = {},
                                                     std::string appName = "VexoTresk")
    {
        VexoVersionAndLogsView::OnClose onClose;
        if (withClose) {
            onClose = [this] { ++closes; };
        }
        auto view = std::make_unique<VexoVersionAndLogsView>(appName, kValVersion, logger,
                                                             VexoProductPalette::deepCobalt, language,
                                                             std::move(fallback), onClose, nullptr, bundle);
        view->resize(720, 560);
        view->show();
        settle(*view);
        return view;
    }

    // The log is read on the logger's own thread: its answer arrives through the event loop.
    static void settle(const VexoVersionAndLogsView& view)
    {
        EXPECT_TRUE(pumpFor([&] { return !view.logs()->isWaitingForLog(); })) << "the log never answered";
        EXPECT_TRUE(pumpFor([&] { return !view.isLoadingReleases(); })) << "the release history never arrived";
    }

    void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // After the click, walks up from the button to any enclosing view and waits for it to
        // settle. Clicks such as refresh, filter or clear start a new read of the log.
        for (QWidget* parent = button; parent != nullptr; parent = parent->parentWidget()) {
            if (const auto* view = dynamic_cast<const VexoVersionAndLogsView*>(parent)) {
                settle(*view);
            }
        }
    }

    void logMany(int count, VexoLogLevel level, const std::string& prefix)
    {
        std::vector<VexoLogEntry> entries;
        for (int i = 0; i < count; ++i) {
            entries.push_back(logEntry(prefix + std::to_string(i), "2026-12-13T10:00:00Z", level, "test",
                                       prefix + " " + std::to_string(i)));
        }
        writeLogFile(logger, entries);
    }
};

TEST_F(VersionSheetViewTest, TheLoggerWritesUnderTheRunsDataFolder)
{
    // The expected path joins XDG_DATA_HOME with Vexora/VexoTresk/logs and the application's name
    // in lower case.
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    EXPECT_EQ(logger.currentLogFileURL(), dataHome + "/Vexora/VexoTresk/logs/vexotresk.log");
    const auto view = makeView();
    // The label shows only the file name, not the full path.
    EXPECT_EQ(view->logFileLabel()->text().toStdString(), "vexotresk.log");
}

TEST(VexoVersionSheetParts, TimeCellsAndDatesCountCharactersAsAPersonReadsThem)
{
    struct Case {
        const char* timestamp;
        const char* time;
        const char* date;
    };
    // logTimeCell takes up to eight characters after the first T, or the first eight when there is
    // no T, as with "2026/12/"; leadingCharacters takes the first ten. Characters are counted as a
    // reader sees them, so a letter with its combining accent counts as one.
    const Case cases[] = {
        {"2026-12-13T18:23:26.123Z", "18:23:26", "2026-12-13"},
        {"2026-12-13T18:2", "18:2", "2026-12-13"},
        {"2026/12/13 18:23:26", "2026/12/", "2026/12/13"},
        {"13.12.", "13.12.", "13.12."},
        {"T", "", "T"},
        // Each e with its combining accent is one character.
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
        {"xT\U0001F1F9\U0001F1F70123456789", "\U0001F1F9\U0001F1F70123456", "xT\U0001F1F9\U0001F1F70123456"},
    };
    // In the last case the two code points after the T count as one character. With seven digits
    // after them they make the eight-character time cell, and with x and T before them the first
    // ten characters end at 6.
    for (const Case& c : cases) {
        const QString timestamp = QString::fromUtf8(c.timestamp);
        EXPECT_EQ(VexoVersionSheetParts::logTimeCell(timestamp), QString::fromUtf8(c.time)) << c.timestamp;
        EXPECT_EQ(VexoVersionSheetParts::leadingCharacters(timestamp, 10), QString::fromUtf8(c.date)) << c.timestamp;
    }
}

TEST_F(VersionSheetViewTest, RowsShowTimeLevelCategoryAndMessageNewestFirst)
{
    // The second entry has no T in its timestamp and markup-like text in its category and message,
    // to show both are displayed as written.
    writeLogFile(logger, {logEntry("1", "2026-12-13T08:01:02.000Z", VexoLogLevel::debug, "lifecycle", "started"),
                          logEntry("2", "2026/12/13 09:00", VexoLogLevel::warn, "<b>io</b>", "<i>not bold</i>")});
    const auto view = makeView();
    VexoRuntimeLogsCard& card = *view->logs();
    // Rows run newest first, so row 0 is the second entry written.
    ASSERT_EQ(card.rowCount(), 2);
    EXPECT_FALSE(card.emptyLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(valCell(card, 0, LogCell::time), "2026/12/");
    EXPECT_EQ(valCell(card, 0, LogCell::level), "WARN");
    // The category is wrapped in brackets, and the markup inside stays literal.
    EXPECT_EQ(valCell(card, 0, LogCell::category), "[<b>io</b>]");
    EXPECT_EQ(valCell(card, 0, LogCell::message), "<i>not bold</i>");
    EXPECT_EQ(valCell(card, 1, LogCell::time), "08:01:02");
    EXPECT_EQ(valCell(card, 1, LogCell::level), "DEBUG");
    EXPECT_EQ(valCell(card, 1, LogCell::category), "[lifecycle]");
    // The time, level and category columns have fixed widths that do not follow their text.
    EXPECT_EQ(card.rows()->cellRect(0, LogCell::time).width(), 66);
    EXPECT_EQ(card.rows()->cellRect(0, LogCell::level).width(), 42);
    EXPECT_EQ(card.rows()->cellRect(0, LogCell::category).width(), 82);
    // The message's text is selectable, and taken as plain text.
    card.rows()->setSelectableRow(0);
    const QLabel* message = card.rows()->selectableMessage();
    EXPECT_EQ(message->text(), "<i>not bold</i>");
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(VersionSheetViewTest, WarnPlusListsOnlyWarningsAndErrorsNewestFirst)
{
    std::vector<VexoLogEntry> entries;
    const VexoLogLevel cycle[] = {VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::warn, VexoLogLevel::error};
    // The four levels in turn over 400 entries give 100 of each. The unfiltered list still shows
    // only 120, so the row cap applies.
    for (int i = 0; i < 400; ++i) {
        entries.push_back(logEntry(std::to_string(i), "2026-12-13T10:00:00Z", cycle[i % 4], "c", std::to_string(i)));
    }
    writeLogFile(logger, entries);
    const auto view = makeView();
    EXPECT_EQ(view->logs()->rowCount(), 120);
    // WARN+ keeps the 200 warn and error entries, capped again at 120. The newest, 399, is an
    // error (399 % 4 == 3), and 398 is a warning.
    click(view->logs()->filterButton(VexoLogLevel::warn));
    EXPECT_EQ(view->uiState().selectedMinLevel(), VexoLogLevel::warn);
    const auto& shown = view->uiState().entries();
    ASSERT_EQ(shown.size(), 120u);
    EXPECT_EQ(shown.front().message, "399");
    EXPECT_EQ(shown[1].message, "398");
    for (const auto& entry : shown) {
        EXPECT_GE(entry.level, VexoLogLevel::warn);
    }
    EXPECT_EQ(view->logs()->rowCount(), 120);
    // ERROR keeps only entries with i % 4 == 3, so 395 follows 399.
    click(view->logs()->filterButton(VexoLogLevel::error));
    EXPECT_EQ(view->uiState().entries().front().message, "399");
    EXPECT_EQ(view->uiState().entries()[1].message, "395");
}

TEST_F(VersionSheetViewTest, TheFilterLabelsAndTheButtonTextsInBothLanguages)
{
    struct Case {
        VexoLanguage language;
        const char* all;
        const char* copy;
        const char* folder;
        const char* clear;
        const char* refresh;
    };
    // English and Turkish texts; apart from All, the level buttons read the same in both
    // languages.
    for (const Case& c : {Case{VexoLanguage::en, "All", "Copy", "Folder", "Clear", "Refresh logs"},
                          Case{VexoLanguage::tr, "Tümü", "Kopyala", "Klasör", "Temizle", "Logları yenile"}}) {
        const auto view = makeView(c.language);
        const VexoRuntimeLogsCard& card = *view->logs();
        EXPECT_EQ(card.filterButton(VexoLogLevel::debug)->text().toStdString(), c.all);
        EXPECT_EQ(card.filterButton(VexoLogLevel::info)->text().toStdString(), "INFO+");
        EXPECT_EQ(card.filterButton(VexoLogLevel::warn)->text().toStdString(), "WARN+");
        EXPECT_EQ(card.filterButton(VexoLogLevel::error)->text().toStdString(), "ERROR");
        EXPECT_EQ(card.filter()->width(), 230);
        EXPECT_EQ(card.copyButton()->text().toStdString(), c.copy);
        EXPECT_EQ(card.folderButton()->text().toStdString(), c.folder);
        EXPECT_EQ(card.clearButton()->text().toStdString(), c.clear);
        // The refresh button has no text; its name appears only in the tooltip.
        EXPECT_TRUE(card.refreshButton()->text().isEmpty());
        EXPECT_EQ(card.refreshButton()->toolTip().toStdString(), c.refresh);
        EXPECT_EQ(card.emptyLabel()->text().toStdString(),
                  c.language == VexoLanguage::tr ? "Filtreye uyan çalışma logu henüz yok."
                                                 : "No runtime log entries match the filter yet.");
    }
}

TEST_F(VersionSheetViewTest, ThreeHundredMatchingEntriesListOneHundredTwentyAndCopyTwoHundredFifty)
{
    // 300 info entries. The list shows the newest 120, while copying takes the newest 250 in
    // oldest-first order, from m 50 through m 299.
    logMany(300, VexoLogLevel::info, "m");
    const auto view = makeView();
    EXPECT_EQ(view->logs()->rowCount(), 120);
    click(view->logs()->copyButton());
    const QString copied = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    const QStringList lines = copied.split('\n');
    ASSERT_EQ(lines.size(), 250);
    // Each copied line reads [timestamp] [LEVEL] [vVERSION#BUILD] [category] message. Lines are
    // joined by newlines, with none after the last.
    EXPECT_EQ(lines.front().toStdString(), "[2026-12-13T10:00:00Z] [INFO] [v2.1.0#57] [test] m 50");
    EXPECT_EQ(lines.back().toStdString(), "[2026-12-13T10:00:00Z] [INFO] [v2.1.0#57] [test] m 299");
    EXPECT_FALSE(copied.endsWith('\n'));
    // The copied state shows both as the toast flag and as the button's text.
    EXPECT_TRUE(view->uiState().copiedToast());
    EXPECT_EQ(view->logs()->copyButton()->text().toStdString(), "Copied");
}

TEST_F(VersionSheetViewTest, ASecondCopyReplacesTheClipboardAndTheButtonStaysCopied)
{
    logMany(3, VexoLogLevel::warn, "w");
    const auto view = makeView(VexoLanguage::tr);
    click(view->logs()->copyButton());
    EXPECT_EQ(view->logs()->copyButton()->text().toStdString(), "Kopyalandı");
    QGuiApplication::clipboard()->setText("something else");
    logMany(1, VexoLogLevel::warn, "v");
    click(view->logs()->copyButton());
    // As the expected clipboard shows, the second writeLogFile leaves only the v entry in the log.
    // The copy reads the log at the click, so this single line replaces the text set in between.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "[2026-12-13T10:00:00Z] [WARN] [v2.1.0#57] [test] v 0");
    // A second copy keeps the button at its copied text.
    EXPECT_EQ(view->logs()->copyButton()->text().toStdString(), "Kopyalandı");
}

TEST_F(VersionSheetViewTest, CopyingNothingPutsAnEmptyTextOnTheClipboard)
{
    const auto view = makeView();
    QGuiApplication::clipboard()->setText("left over");
    click(view->logs()->copyButton());
    // With no entries, copying still replaces the clipboard with empty text and still raises the
    // copied toast.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(view->uiState().copiedToast());
}

TEST_F(VersionSheetViewTest, EntriesWrittenWhileOpenAppearOnlyAfterAReloadAFilterChangeOrAClear)
{
    logger.info("before", "ui");
    const auto view = makeView();
    ASSERT_EQ(view->logs()->rowCount(), 1);
    logger.error("while open", "ui");
    // An entry logged while the view is open does not reach the list, even after the event loop
    // runs. The view reads the log only on reload, a filter change or a clear.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->logs()->rowCount(), 1);
    click(view->logs()->refreshButton());
    EXPECT_EQ(view->logs()->rowCount(), 2);
    logger.error("and another", "ui");
    // Choosing ERROR reads the log again. The two errors show, newest first, and the earlier info
    // line drops out.
    click(view->logs()->filterButton(VexoLogLevel::error));
    EXPECT_EQ(view->logs()->rowCount(), 2);
    EXPECT_EQ(valCell(*view->logs(), 0, LogCell::message), "and another");
}

TEST_F(VersionSheetViewTest, AfterClearTheListIsEmptyAndNoRotatedCopyRemains)
{
    // A second logger on the same file with the smallest size limit, so it rotates the current
    // file into a copy ending in .1 after a short run of lines.
    VexoAppLogger small("VexoTresk", std::nullopt, VexoAppLogger::kMinimumMaxFileBytes, 5, [] { return kValVersion; });
    small.info("only in the rotated copy", "old");
    const std::string rotated = small.currentLogFileURL() + ".1";
    // Up to the first rotation, then a few lines into the new current file.
    for (int i = 0; i < 200 && !std::filesystem::exists(rotated); ++i) {
        small.info("filler line number " + std::to_string(i) + std::string(80, 'x'), "fill");
        // Lines are written by the logger's own thread: each one is on disk before the next look.
        small.flush();
    }
    // Three lines after the rotation put entries in the new current file, so the list is not empty
    // before the clear.
    for (int i = 0; i < 3; ++i) {
        small.info("after the rotation " + std::to_string(i), "fill");
    }
    small.flush();
    ASSERT_TRUE(std::filesystem::exists(rotated));
    ASSERT_NE(vexo::test::versionsheet::fileText(rotated).find("only in the rotated copy"), std::string::npos);

    const auto view = makeView();
    // The view reads only the current file, never the rotated copy.
    for (const auto& entry : view->uiState().entries()) {
        EXPECT_NE(entry.message, "only in the rotated copy");
    }
    click(view->logs()->filterButton(VexoLogLevel::debug));
    EXPECT_GT(view->logs()->rowCount(), 0);

    // Clear removes both the current file and its rotated copy, and the empty label shows.
    click(view->logs()->clearButton());
    EXPECT_EQ(view->logs()->rowCount(), 0);
    EXPECT_TRUE(view->logs()->emptyLabel()->isVisibleTo(view.get()));
    EXPECT_FALSE(std::filesystem::exists(small.currentLogFileURL()));
    EXPECT_FALSE(std::filesystem::exists(rotated));
}

TEST_F(VersionSheetViewTest, TheFolderButtonShowsTheLogFolderThenTheFileInTheFileManager)
{
    // A process started from VEXO_BUS_FAKE takes the FileManager1 name on the session bus and
    // records each call it receives in calls.txt. Its ready line means it is listening.
    vexo::test::ChildProcess fileManager({VEXO_BUS_FAKE, "--record", dir / "calls.txt", "org.freedesktop.FileManager1"});
    ASSERT_EQ(fileManager.readLine(), "ready");
    const auto view = makeView();
    // The file manager is asked from the logger's thread, after the lines logged before.
    const auto called = [&](const char* method) {
        return pumpFor([&] {
            std::ifstream in(dir / "calls.txt");
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return text.find(method) != std::string::npos;
        });
    };
    // No log file exists yet, so the folder button asks to show the log folder, which must then
    // exist.
    click(view->logs()->folderButton());
    EXPECT_TRUE(called("ShowFolders"));
    const std::string folder = std::filesystem::path(logger.logDirectoryURL()).string();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    logger.info("now there is a file", "ui");
    // Once a line is logged, the file exists, and the button asks to show the file itself.
    click(view->logs()->folderButton());
    EXPECT_TRUE(called("ShowItems"));
    const std::string calls = dir.readFile("calls.txt");
    EXPECT_NE(calls.find("ShowFolders /org/freedesktop/FileManager1 file://"), std::string::npos) << calls;
    EXPECT_NE(calls.find("ShowItems /org/freedesktop/FileManager1 file://"), std::string::npos) << calls;
    EXPECT_NE(calls.find("/Vexora/VexoTresk/logs/vexotresk.log\n"), std::string::npos) << calls;
    EXPECT_LT(calls.find("ShowFolders"), calls.find("ShowItems"));
}

TEST_F(VersionSheetViewTest, ReleasesComeFromTheBundleForThisApplicationNewestFirst)
{
    // Three bundled records. Matching of the application name ignores case, so the lower-case
    // vexotresk record counts and OtherApp does not.
    writeReleaseLog(dir / "Resources",
                    {valRelease("2026-01-02T09:00:00Z", "vexotresk", "1.0.0", 100, "First", {"One", "Two"}),
                     valRelease("2026-02-03T09:00:00Z", "OtherApp", "9.0.0", 9, "Not ours", {}),
                     valRelease("2026-03-04T09:00:00Z", "VexoTresk", "1.1.0", 101, "Second", {})});
    // The fallback is ignored because the bundle holds records for this application.
    const auto view = makeView(VexoLanguage::en, true, {valRelease("x", "VexoTresk", "0.1.0", 1, "fallback", {})});
    const auto& releases = view->uiState().releases();
    ASSERT_EQ(releases.size(), 2u);
    // Newest first: 1.1.0 (build 101) comes before 1.0.0 (build 100).
    EXPECT_EQ(releases[0].toVersion, "1.1.0");
    EXPECT_EQ(releases[1].toVersion, "1.0.0");
    EXPECT_EQ(valLabelTexts(view->releaseBlocks(), "releaseVersion"), (std::vector<QString>{"v1.1.0", "v1.0.0"}));
    // valRelease sets no bump kind or section, and for such records the build label shows
    // patch/Changed.
    EXPECT_EQ(valLabelTexts(view->releaseBlocks(), "releaseBuild"),
              (std::vector<QString>{QString::fromUtf8("Build 101 · patch/Changed"),
                                    QString::fromUtf8("Build 100 · patch/Changed")}));
    // Each date is the first ten characters of its timestamp.
    EXPECT_EQ(valLabelTexts(view->releaseBlocks(), "releaseDate"), (std::vector<QString>{"2026-03-04", "2026-01-02"}));
    // Only the first record has details, each shown with a bullet.
    EXPECT_EQ(valLabelTexts(view->releaseBlocks(), "releaseDetail"),
              (std::vector<QString>{QString::fromUtf8("• One"), QString::fromUtf8("• Two")}));
    EXPECT_FALSE(view->emptyReleasesLabel()->isVisibleTo(view.get()));
}

TEST_F(VersionSheetViewTest, WithoutBundledRecordsTheFallbackThenTheEmptyTextShows)
{
    writeReleaseLog(dir / "Resources", {valRelease("2026-02-03T09:00:00Z", "OtherApp", "9.0.0", 9, "x", {})});
    // The bundle holds only another application's record, so the fallback list is shown as given.
    // Its record for Any is not filtered by name.
    const auto withFallback = makeView(VexoLanguage::en, true, {valRelease("2025", "Any", "0.9.0", 90, "", {})});
    ASSERT_EQ(withFallback->uiState().releases().size(), 1u);
    EXPECT_EQ(withFallback->uiState().releases()[0].toVersion, "0.9.0");
    // An empty summary and no details: the header row alone.
    const QWidget* block = withFallback->releaseBlocks()->layout()->itemAt(0)->widget();
    EXPECT_TRUE(block->findChildren<QLabel*>("releaseSummary").isEmpty());
    EXPECT_TRUE(block->findChildren<QLabel*>("releaseDetail").isEmpty());
    // A timestamp shorter than ten characters is shown whole.
    EXPECT_EQ(valLabelTexts(block, "releaseDate"), std::vector<QString>{"2025"});

    // With no fallback and no matching record, the list is empty and the empty text shows in
    // Turkish.
    const auto without = makeView(VexoLanguage::tr);
    EXPECT_TRUE(without->uiState().releases().empty());
    EXPECT_TRUE(without->emptyReleasesLabel()->isVisibleTo(without.get()));
    EXPECT_EQ(without->emptyReleasesLabel()->text().toStdString(), "Bu derleme için sürüm geçmişi kaydı bulunamadı.");
}

TEST_F(VersionSheetViewTest, SummariesAndDetailsInTheViewsLanguage)
{
    VexoReleaseLogRecord record = valRelease("2026-03-04T09:00:00Z", "VexoTresk", "1.1.0", 101, "Plain", {"d"});
    // Translations keyed by language code replace the plain summary and details when the view's
    // language has one.
    record.summaryI18n = {{"tr", "Türkçe özet"}, {"en", "English summary"}};
    record.detailsI18n = {{"tr", {"ayrıntı"}}};
    writeReleaseLog(dir / "Resources", {record});
    const auto tr = makeView(VexoLanguage::tr);
    EXPECT_EQ(valLabelTexts(tr->releaseBlocks(), "releaseSummary"), std::vector<QString>{QString::fromUtf8("Türkçe özet")});
    EXPECT_EQ(valLabelTexts(tr->releaseBlocks(), "releaseDetail"), std::vector<QString>{QString::fromUtf8("• ayrıntı")});
    const auto en = makeView(VexoLanguage::en);
    EXPECT_EQ(valLabelTexts(en->releaseBlocks(), "releaseSummary"), std::vector<QString>{"English summary"});
    // English has a summary translation but no details translation, so the details fall back to
    // the plain list.
    EXPECT_EQ(valLabelTexts(en->releaseBlocks(), "releaseDetail"), std::vector<QString>{QString::fromUtf8("• d")});
}

TEST_F(VersionSheetViewTest, TheHeaderNamesTheApplicationAndItsMarkFallsBackToTheRunningApplication)
{
    const auto known = makeView(VexoLanguage::tr);
    // The title joins the application name and the localized sheet name with a middle dot.
    EXPECT_EQ(known->titleLabel()->text().toStdString(), "VexoTresk · Sürüm & Loglar");
    EXPECT_EQ(known->brandMark()->markStyle().kind(), VexoBrandMarkStyle::Kind::app);
    EXPECT_EQ(known->brandMark()->markSize(), 24);
    // A name with no known identity makes the mark fall back to the running application's
    // identity.
    const auto unknown = makeView(VexoLanguage::en, true, {}, "No Such Program");
    EXPECT_EQ(unknown->titleLabel()->text().toStdString(), "No Such Program · Version & Logs");
    EXPECT_EQ(unknown->brandMark()->markStyle().kind(), VexoBrandMarkStyle::Kind::currentApp);
    EXPECT_EQ(unknown->brandMark()->shownIdentity(), VexoAppIdentities::current());
}

TEST_F(VersionSheetViewTest, TheVersionCardShowsTheBuildTheChipsAndTheLabelledFeedbackButton)
{
    const auto view = makeView();
    // The badge shows version and build together as v2.1.0 (57); the chips split them into v2.1.0
    // and #57.
    EXPECT_TRUE(view->versionBadge()->showsBuild());
    EXPECT_EQ(view->versionBadge()->text().toStdString(), "v2.1.0 (57)");
    EXPECT_EQ(view->versionSummaryCard()->findChild<QWidget*>("versionChip")->findChild<QLabel*>("chipValue")->text(),
              "v2.1.0");
    EXPECT_EQ(view->versionSummaryCard()->findChild<QWidget*>("buildChip")->findChild<QLabel*>("chipValue")->text(),
              "#57");
    ASSERT_NE(view->feedbackButton(), nullptr);
    EXPECT_EQ(view->feedbackButton()->buttonStyle(), VexoFeedbackButtonStyle::labeledPill);
}

TEST_F(VersionSheetViewTest, EscapeAndTheCloseButtonRunOnClose)
{
    const auto view = makeView();
    ASSERT_NE(view->ground(), nullptr);
    // The window must be active for Escape to reach the view.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // Escape and the close button each call onClose once.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    click(view->closeButton());
    EXPECT_EQ(closes, 2);
}

TEST_F(VersionSheetViewTest, EmbeddedWithoutOnCloseThereIsNoHeaderNoGroundAndEscapeDoesNothing)
{
    // Without onClose the view is embedded: no header, no close button, and no ground, neither as
    // ground() nor among any child widgets.
    const auto view = makeView(VexoLanguage::en, false);
    EXPECT_EQ(view->headerRow(), nullptr);
    EXPECT_EQ(view->closeButton(), nullptr);
    EXPECT_EQ(view->ground(), nullptr);
    for (const QWidget* child : view->findChildren<QWidget*>()) {
        EXPECT_EQ(dynamic_cast<const VexoGroundBackground*>(child), nullptr);
    }
    EXPECT_NE(view->versionSummaryCard(), nullptr);
    EXPECT_NE(view->releaseHistoryCard(), nullptr);
    EXPECT_NE(view->runtimeLogsCard(), nullptr);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    // In the embedded view, Escape calls nothing and leaves the view shown.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(view->isVisible());
}

TEST_F(VersionSheetViewTest, ReloadAllRunsEachTimeTheViewComesOnScreen)
{
    const auto view = makeView();
    // The log is empty at the first show because SetUp clears it.
    EXPECT_TRUE(view->uiState().entries().empty());
    view->hide();
    logger.warn("written while hidden", "ui");
    // Showing the view again reloads everything, so a line logged while it was hidden appears.
    view->show();
    settle(*view);
    ASSERT_EQ(view->uiState().entries().size(), 1u);
    EXPECT_EQ(view->uiState().entries()[0].message, "written while hidden");
}

TEST_F(VersionSheetViewTest, TheLevelCellsAreDrawnInTheirColours)
{
    const VexoLogLevel levels[] = {VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::warn, VexoLogLevel::error};
    std::vector<VexoLogEntry> entries;
    for (const VexoLogLevel level : levels) {
        // Each entry's id is its level's raw value. They are written debug to error and shown
        // newest first, so row i holds levels[3 - i].
        entries.push_back(logEntry(VexoLogLevels::rawValue(level), "2026-12-13T10:00:00Z", level, "c", "m"));
    }
    writeLogFile(logger, entries);
    const auto view = makeView();
    ASSERT_EQ(view->logs()->rowCount(), 4);
    VexoRuntimeLogRows& rows = *view->logs()->rows();
    const QImage all = vexo::test::renderWidget(rows);
    // The row's plate is surface1 at 65% of its own alpha.
    QColor plate = VexoGlassTokens::surface1();
    plate.setAlphaF(plate.alphaF() * 0.65F);
    for (int i = 0; i < 4; ++i) {
        // The most opaque pixel of the cell lies in a glyph's stem: the level's colour laid on the row's plate.
        const QRect cell = rows.cellRect(i, LogCell::level);
        // Scans the level cell for its most opaque pixel. Pixels are visited row by row, and the
        // first one with the highest alpha wins.
        QColor strongest(0, 0, 0, 0);
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor here = vexo::test::pixelAt(all, QPoint(x, y));
                if (here.alpha() > strongest.alpha()) {
                    strongest = here;
                }
            }
        }
        // The expected stem colour: the level's colour laid over the plate on a transparent pixel,
        // with default source-over blending.
        QImage stem(1, 1, QImage::Format_ARGB32_Premultiplied);
        stem.fill(Qt::transparent);
        {
            QPainter painter(&stem);
            painter.fillRect(stem.rect(), plate);
            painter.fillRect(stem.rect(), VexoVersionSheetParts::levelColor(levels[3 - i]));
        }
        const QColor expected = vexo::test::pixelAt(stem, QPoint(0, 0));
        // Each channel may differ by up to three from the expected value.
        EXPECT_NEAR(strongest.red(), expected.red(), 3) << i;
        EXPECT_NEAR(strongest.green(), expected.green(), 3) << i;
        EXPECT_NEAR(strongest.blue(), expected.blue(), 3) << i;
        EXPECT_NEAR(strongest.alpha(), expected.alpha(), 3) << i;
        // The rows also report the level's colour for the cell directly.
        EXPECT_EQ(rows.cellColor(i, LogCell::level), VexoVersionSheetParts::levelColor(levels[3 - i])) << i;
    }
    EXPECT_EQ(VexoVersionSheetParts::levelColor(VexoLogLevel::debug), VexoGlassTokens::textMuted());
    EXPECT_EQ(VexoVersionSheetParts::levelColor(VexoLogLevel::info), VexoGlassTokens::success());
    EXPECT_EQ(VexoVersionSheetParts::levelColor(VexoLogLevel::warn), VexoGlassTokens::warning());
    EXPECT_EQ(VexoVersionSheetParts::levelColor(VexoLogLevel::error), VexoGlassTokens::danger());
}

// The scan passes over lines whose level cannot pass without decoding them; whatever a line's shape, the lists
// stay those of decoding every line.
TEST_F(VersionSheetViewTest, EveryFilterListsExactlyWhatDecodingEveryLineGives)
{
    std::vector<std::string> lines;
    const VexoLogLevel cycle[] = {VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::warn, VexoLogLevel::error};
    // Eight well-formed lines cycle through the four levels, so plain0 to plain7 hold two of each.
    for (int i = 0; i < 8; ++i) {
        lines.push_back(logEntry("plain" + std::to_string(i), "2026-12-13T10:00:00Z", cycle[i % 4], "c", "m").jsonLine());
    }
    // The lines that follow could mislead a scan that looks for the level without decoding. They
    // cover a level inside the message, a nested object, spacing, a unicode escape, an unknown
    // level, a cut-off line and a different field order.
    lines.push_back(logEntry("braces", "t", VexoLogLevel::debug, "c", "{\"level\":\"error\"}").jsonLine());
    lines.push_back(logEntry("quoted", "t", VexoLogLevel::error, "c", "\",\"level\":\"debug\"").jsonLine());
    lines.push_back(R"({"build":"1","category":"c","extra":{"level":"debug"},"id":"nested","level":"error",)"
                    R"("message":"m","timestamp":"t","version":"v"})");
    lines.push_back(R"({"build": "1", "category": "c", "id": "spaced", "level" : "warn", "message": "m", )"
                    R"("timestamp": "t", "version": "v"})");
    lines.push_back(R"({"build":"1","category":"c","id":"escaped","level":"err\u006fr","message":"m",)"
                    R"("timestamp":"t","version":"v"})");
    lines.push_back(R"({"build":"1","category":"c","id":"unknown","level":"fatal","message":"m","timestamp":"t",)"
                    R"("version":"v"})");
    lines.push_back(R"({"build":"1","category":"c","id":"broken","level":"error","message":"m")");
    lines.push_back(R"({"level":"info","build":"1","category":"c","id":"reordered","message":"m","timestamp":"t",)"
                    R"("version":"v"})");
    // The lines are written straight into the current log file, bypassing the logger, so their
    // exact shapes reach the reader.
    std::filesystem::create_directories(logger.logDirectoryURL());
    {
        std::ofstream file(logger.currentLogFileURL(), std::ios::binary | std::ios::trunc);
        for (const auto& line : lines) {
            file << line << '\n';
        }
    }
    for (const VexoLogLevel minimum : cycle) {
        std::vector<VexoLogEntry> expected;
        // The expected list decodes every line, newest first, and keeps those that decode and
        // reach the minimum level.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            if (const auto entry = VexoLogEntry::fromJsonLine(*it); entry && entry->level >= minimum) {
                expected.push_back(*entry);
            }
        }
        // recentEntries must give exactly that list for each minimum level.
        EXPECT_EQ(logger.recentEntries(120, minimum), expected) << VexoLogLevels::rawValue(minimum);
    }
    std::vector<std::string> errors;
    for (const auto& entry : logger.recentEntries(120, VexoLogLevel::error)) {
        errors.push_back(entry.id);
    }
    // The escaped line decodes to error, the nested line's top-level level is error, and the
    // quoted line is error despite its message; plain7 and plain3 are the well-formed errors. The
    // broken line fails to decode, and the debug line with braces stays out.
    EXPECT_EQ(errors, (std::vector<std::string>{"escaped", "nested", "quoted", "plain7", "plain3"}));
}

// A fixed log and release log, drawn in both languages and embedded; the pictures are kept as goldens and
// gathered on one contact sheet for a person to look at.
TEST_F(VersionSheetViewTest, GoldensOfTheSheetInBothLanguagesAndEmbedded)
{
    // A fixed log with one entry per level, one of them with a long message.
    writeLogFile(logger,
                 {logEntry("1", "2026-12-13T08:01:02.120Z", VexoLogLevel::debug, "lifecycle",
                           "VexoTresk v2.1.0 (57) launched (Debian GNU/Linux 12 (bookworm))"),
                  logEntry("2", "2026-12-13T08:05:40.000Z", VexoLogLevel::info, "ui", "Copied 3 items to Downloads"),
                  logEntry("3", "2026-12-13T08:06:11.500Z", VexoLogLevel::warn, "transfer",
                           "A name already exists at the destination: report.pdf; kept both with a numbered copy and "
                           "went on with the remaining items of the queue"),
                  logEntry("4", "2026-12-13T08:07:00.000Z", VexoLogLevel::error, "archive",
                           "Could not extract photos.zip: unzip ended with code 9")});
    // One release with a Turkish translation, a major bump and an Added section, and a bare one
    // with no summary or details.
    VexoReleaseLogRecord first = valRelease("2026-01-20T09:00:00Z", "VexoTresk", "2.0.0", 50, "First release.",
                                               {"Two panes with tabs", "Archives open like folders"});
    first.summaryI18n = {{"tr", "İlk sürüm."}};
    first.detailsI18n = {{"tr", {"Sekmeli iki panel", "Arşivler klasör gibi açılır"}}};
    first.bumpKind = "major";
    first.section = "Added";
    VexoReleaseLogRecord bare = valRelease("2026-02-03T14:30:00Z", "VexoTresk", "2.1.0", 57, "", {});
    writeReleaseLog(dir / "Resources", {first, bare});

    std::vector<vexo::test::SheetCell> cells;
    // The host colour is the middle stop of the cobalt ground, the same palette the view is built
    // with.
    const QColor host = VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).middle;
    struct Case {
        VexoLanguage language;
        bool withClose;
        const char* name;
    };
    for (const Case& c : {Case{VexoLanguage::en, true, "version-sheet-en"}, Case{VexoLanguage::tr, true, "version-sheet-tr"},
                          Case{VexoLanguage::en, false, "version-sheet-embedded"}}) {
        const auto view = makeView(c.language, c.withClose);
        // Taller than in other tests so the whole sheet is drawn. processEvents lets the layout
        // follow the resize before rendering.
        view->resize(720, 1000);
        QCoreApplication::processEvents();
        const QImage image = vexo::test::renderOver(*view, host);
        // Each picture is compared with the golden of the same name.
        EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, c.name, VEXO_TEST_OUTPUT_DIR));
        cells.push_back({image, c.name});
    }
    const QImage sheet = vexo::test::contactSheet(cells, 3, QColor(90, 92, 100), Qt::white, 720, 16);
    sheet.save(QString(VEXO_TEST_OUTPUT_DIR) + "/version-sheet-contact.png");
}

} // namespace
