// The properties dialog over a real model and engine on real files: the frame and its empty state, the
// General rows by kind of item, the flags (the immutable flag set for real, a refusal on a read-only
// mount), the permission matrix and presets, the digests against sha256sum, the attribute list, the rename
// rule and the dialog following its own rename.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Views/Properties/PropertiesSheetTestSupport.h"
#include "TestSupport/MountNamespace.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoToggleSwitch.h"

namespace {

using vexo::app::ExplorerPropertiesSheetView;
using vexo::app::PropertiesDialogTab;
using vexo::app::PropertiesTabButton;
using vexo::app::test::pageChild;
using vexo::app::test::pageRowLabels;
using vexo::app::test::pageRows;
using vexo::app::test::pageRowValue;
using vexo::app::test::pageTexts;
using vexo::app::test::PropertiesSheetFixture;
using Lane = vexo::viewmodel::Lane;

// Reads the mode with lstat, so a symlink's own bits are read and not its target's. The 07777 mask
// keeps the setuid, setgid and sticky bits with the nine permission bits and drops the file-type
// bits. If lstat fails, the zeroed struct makes the result 0.
unsigned propertiesModeOf(const std::string& path)
{
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Lifts the immutable flag at the end of a test, so its folder can be removed.
struct PropertiesUnlock {
    // The item whose immutable flag is cleared when this guard is destroyed.
    std::string path;
    // Runs even when an assertion ends the test early, so a file left locked by a failing test can
    // still be deleted with its folder.
    ~PropertiesUnlock()
    {
        // O_NOFOLLOW stops the open at a symlink, so the flag is never lifted on whatever the link
        // points to.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        // Short-circuits in order: no descriptor, no readable flags, or no immutable flag all skip
        // the write. A file that was never locked gets no FS_IOC_SETFLAGS call.
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
            // Clears only the immutable bit and writes the other flags back as they were read.
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        // Closed on every path that opened it, whether or not the flags were changed.
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// Gets the reference digest from the sha256sum tool, not from the code under test. The path is put
// in single quotes for the shell that popen uses.
std::string propertiesSha256sumOf(const std::string& path)
{
    const std::string command = "sha256sum '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    // Only the first line of output is needed; its first 64 characters are the digest.
    char buffer[128] = {};
    // Stays false if popen failed or the tool printed nothing, for example when the file is
    // missing.
    const bool read = pipe && std::fgets(buffer, sizeof buffer, pipe);
    if (pipe) {
        ::pclose(pipe);
    }
    // A SHA-256 digest is 64 hex characters. Cutting there drops the separator and the echoed file
    // name. On failure the empty string makes the digest comparison fail instead of crashing.
    return read ? std::string(buffer).substr(0, 64) : std::string();
}

// Adds helpers that drive the sheet through its own widgets, as a user would, on top of the shared
// model, engine and temporary folder.
struct PropertiesSheet : PropertiesSheetFixture {
    // Finds a page control by object name and clicks it. The ASSERT_NE only returns from this
    // helper, so the calling test goes on after reporting the missing control.
    void click(const ExplorerPropertiesSheetView& sheet, const QString& name)
    {
        QAbstractButton* button = pageChild(sheet, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }
    // Tab buttons are named "propertiesTab" plus the enum's integer value, so the tab 2 button is
    // "propertiesTab2". The result is used without a null check.
    static void selectTab(ExplorerPropertiesSheetView& sheet, PropertiesDialogTab tab)
    {
        sheet.findChild<PropertiesTabButton*>(QStringLiteral("propertiesTab%1").arg(static_cast<int>(tab)))->click();
    }
    // Looks through the whole sheet, not only the page, because the footer buttons sit outside it.
    // Returns null if no button has that name.
    static QAbstractButton* footerButton(const ExplorerPropertiesSheetView& sheet, const char* name)
    {
        return sheet.findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Types a new name into the field as a person would.
    static void typeName(ExplorerPropertiesSheetView& sheet, const QString& name)
    {
        // With the whole text selected, one Backspace empties the field. An empty name therefore
        // leaves the field empty.
        sheet.nameField()->selectAll();
        QTest::keyClick(sheet.nameField(), Qt::Key_Backspace);
        // Sends one key event per character, so the field sees typing and not a programmatic
        // setText.
        QTest::keyClicks(sheet.nameField(), name);
    }
};

// With no report, only the empty message and the Close button make up the dialog. Closing must
// both call the close handler and clear the model's show flag.
TEST_F(PropertiesSheet, WithoutAReportOnlyTheMessageAndCloseShow)
{
    // Clearing the inspected entry leaves no report, so the sheet builds no page.
    model->inspectEntry(std::nullopt);
    model->showPropertiesSheet = true;
    auto sheet = makeSheet();
    // The dialog has a fixed size even when it is empty.
    EXPECT_EQ(sheet->size(), QSize(540, 500));
    const auto* message = sheet->findChild<QLabel*>(QStringLiteral("propertiesEmptyText"));
    ASSERT_TRUE(message && message->isVisible());
    EXPECT_EQ(message->text(), QString("No item selected."));
    EXPECT_FALSE(sheet->nameField()->isVisible());
    EXPECT_EQ(sheet->page(), nullptr);
    auto* close = footerButton(*sheet, "propertiesCloseButton");
    EXPECT_EQ(close->text(), QString("Close"));
    // Switching the language retranslates the existing labels in place. The same pointers are read
    // again with no new lookup.
    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(message->text(), QString("Seçili öğe yok."));
    EXPECT_EQ(close->text(), QString("Kapat"));
    // Close must count exactly one close and reset the flag that showed the sheet.
    close->click();
    EXPECT_EQ(closeCount, 1);
    EXPECT_FALSE(*model->showPropertiesSheet);
}

TEST_F(PropertiesSheet, AFileShowsItsKindPlaceSizesAndDates)
{
    // 1,523,456 bytes shows as "1.5 MB": 1,523,456 / 1,000,000 ≈ 1.52, one decimal, decimal units.
    const std::string file = dir.makeFileOfSize("home/work/Report.txt", 1'523'456);
    // Sets a fixed modification time so the Modified row can be compared to a known date.
    dir.setTimes("home/work/Report.txt", 1'700'000'000);
    openPropertiesOf(file);
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->state().selectedTab, PropertiesDialogTab::general);
    EXPECT_EQ(sheet->nameField()->text(), QString("Report.txt"));
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("propertiesFolder"))->text().toStdString(), work);
    const FileInspectionReport& report = **model->inspectionReport;
    EXPECT_FALSE(report.utiIdentifier.empty());
    EXPECT_EQ(pageRowValue(*sheet, "Type of file"), report.kindDescription + " (" + report.utiIdentifier + ")");
    EXPECT_EQ(pageRowValue(*sheet, "Location"), work);
    EXPECT_EQ(pageRowValue(*sheet, "Size"), "1.5 MB (1,523,456 B)");
    EXPECT_EQ(pageRowValue(*sheet, "Size on disk"), VexoByteFormatter::format(report.allocatedBytes));
    const std::string modified = pageRowValue(*sheet, "Modified");
    // The expected text comes from the same locale formatter with the long-date, medium-time
    // style, so both sides format the same instant.
    EXPECT_EQ(modified, vexo::app::LocaleFormat::dateTime(vexo::Date::fromUnixSeconds(1'700'000'000),
                                                          vexo::app::LocaleFormat::DateTimeStyle::longMedium)
                            .toStdString());
    // Also pins the readable date and the clock time. find is used so that the text around the
    // time is not fixed.
    EXPECT_TRUE(modified.starts_with("November 14, 2023") && modified.find("10:13:20") != std::string::npos) << modified;
    std::vector<std::string> labels = pageRowLabels(*sheet);
    // Not every file system reports a creation time. Without one there is no Created row, so it is
    // inserted before the last label and one list fits both cases.
    if (!report.createdAt) {
        labels.insert(labels.end() - 1, "Created");
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Type of file", "Location", "Size", "Size on disk", "Created", "Modified"}));
    // A file's General page has one section heading, for the flags.
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("propertiesHeading")), std::vector<std::string>{"ATTRIBUTES (File Flags)"});
    // With no origin attribute on the file, the quarantine row is left out entirely.
    EXPECT_EQ(pageChild(*sheet, QStringLiteral("propertiesQuarantineRow")), nullptr);

    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(pageRowLabels(*sheet).front(), "Dosya türü");
    // The size text is the same in Turkish, so byte formatting does not follow the language.
    EXPECT_EQ(pageRowValue(*sheet, "Boyut"), "1.5 MB (1,523,456 B)");
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("propertiesHeading")),
              std::vector<std::string>{"ÖZNİTELİKLER (Salt-Okunur / Gizli)"});
    EXPECT_EQ(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->text(),
              QString("Salt-okunur / Kilitli (chattr +i)"));
    EXPECT_EQ(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesHiddenSwitch"))->text(), QString("Gizli (.hidden)"));
}

// A folder's size rows wait on a recursive count; a loading line stands in until the count
// arrives.
TEST_F(PropertiesSheet, AFolderShowsTheLoadingLineThenItsCounts)
{
    const std::string folder = dir.makeFolder("home/work/Project");
    for (int index = 0; index < 12; ++index) {
        // Files 0–3 go in the root, 4–7 in a/, 8–10 in b/ and 11 in b/c/. That gives 12 one-byte
        // files in three folders (a, b, b/c), which the later count checks.
        dir.makeFile("home/work/Project/" + std::string(index < 4 ? "" : index < 8 ? "a/" : index < 11 ? "b/" : "b/c/")
                         + "f" + std::to_string(index) + ".txt",
                     "x");
    }
    // Opened with false. The next assertion needs the folder statistics to still be loading, so
    // they are not settled here.
    openPropertiesOf(folder, false);
    auto sheet = makeSheet();
    ASSERT_TRUE(*model->isLoadingPropertiesStats);
    QWidget* loading = pageChild<QWidget>(*sheet, QStringLiteral("propertiesStatsLoading"));
    ASSERT_NE(loading, nullptr);
    std::vector<std::string> loadingTexts;
    for (const QLabel* label : loading->findChildren<QLabel*>()) {
        loadingTexts.push_back(label->text().toStdString());
    }
    EXPECT_EQ(loadingTexts, (std::vector<std::string>{"Contains", "Calculating…"}));
    // While loading, the Size row exists but is empty.
    EXPECT_EQ(pageRowValue(*sheet, "Size"), "");

    // Lets the queued recursive measurement finish and the page rebuild from its result.
    settle();
    EXPECT_EQ(pageChild<QWidget>(*sheet, QStringLiteral("propertiesStatsLoading")), nullptr);
    EXPECT_EQ(pageRowValue(*sheet, "Contains"), "12 Files, 3 Folders");
    // Twelve one-byte files sum to 12 B. The text in brackets repeats the exact byte count.
    EXPECT_EQ(pageRowValue(*sheet, "Size"), "12 B (12 B)");
    setLanguage(VexoLanguage::tr);
    // The Contains row is looked up by its Turkish label after the language switch.
    EXPECT_EQ(pageRowValue(*sheet, "İçerik"), "12 Dosya, 3 Klasör");

    const std::string single = dir.makeFolder("home/work/Single");
    dir.makeFile("home/work/Single/only.txt", "1");
    setLanguage(VexoLanguage::en);
    // The existing sheet follows the model to the new item; no new sheet is made.
    openPropertiesOf(single);
    // A count of one still reads "Files"; the wording has no singular form.
    EXPECT_EQ(pageRowValue(*sheet, "Contains"), "1 Files, 0 Folders");

    // Shown without a measurement: no size rows at all, the divider and dates stay.
    model->propertiesFolderStats = std::nullopt;
    // Clearing the statistics after the page was built removes every size row.
    const std::vector<std::string> labels = pageRowLabels(*sheet);
    for (const char* sizeRow : {"Size", "Size on disk", "Contains"}) {
        EXPECT_EQ(std::count(labels.begin(), labels.end(), sizeRow), 0) << sizeRow;
    }
    EXPECT_EQ(labels.back(), "Modified");
    EXPECT_NE(pageChild<QWidget>(*sheet, QStringLiteral("propertiesDivider")), nullptr);
}

// The row exists only for a symlink. Its value is the link text as stored ("target.txt"), not the
// resolved path.
TEST_F(PropertiesSheet, ASymlinkShowsItsTargetAndNothingElseDoes)
{
    dir.makeFile("home/work/target.txt", "t");
    const std::string link = dir.makeSymlink("home/work/link.txt", "target.txt");
    openPropertiesOf(link);
    auto sheet = makeSheet();
    EXPECT_EQ(pageRowValue(*sheet, "Symlink Target"), "target.txt");
    openPropertiesOf(work + "/target.txt");
    // Switching to the regular target must leave the symlink row with no value.
    EXPECT_EQ(pageRowValue(*sheet, "Symlink Target"), "");
}

TEST_F(PropertiesSheet, TheQuarantineRowShowsWhileTheAttributeIsThereAndUnblockRemovesIt)
{
    const std::string file = dir.makeFile("home/work/download.zip", "zip");
    // The origin-URL attribute is what makes the quarantine row appear.
    ASSERT_TRUE(dir.setXattr("home/work/download.zip", "user.xdg.origin.url", "https://example.invalid/d.zip"));
    openPropertiesOf(file);
    auto sheet = makeSheet();
    QWidget* row = pageChild<QWidget>(*sheet, QStringLiteral("propertiesQuarantineRow"));
    ASSERT_NE(row, nullptr);
    std::vector<std::string> texts;
    for (const QLabel* label : row->findChildren<QLabel*>()) {
        // Labels with no text are skipped, so only the visible message is compared.
        if (!label->text().isEmpty()) {
            texts.push_back(label->text().toStdString());
        }
    }
    EXPECT_EQ(texts, std::vector<std::string>{"Quarantine flag active (user.xdg.origin.url)"});
    // Unblock must remove the attribute from the disk and not only hide the row.
    click(*sheet, QStringLiteral("propertiesUnblockButton"));
    settle();
    // With size 0, lgetxattr only asks for the length. A negative result means the attribute is
    // gone.
    EXPECT_LT(::lgetxattr(file.c_str(), "user.xdg.origin.url", nullptr, 0), 0);
    EXPECT_EQ(pageChild<QWidget>(*sheet, QStringLiteral("propertiesQuarantineRow")), nullptr);
}

TEST_F(PropertiesSheet, TheSwitchesShowTheReportAndAFlipAsksTheModel)
{
    const std::string file = dir.makeFile("home/work/locked.txt", "keep");
    // Declared before the sheet, so it is destroyed after it and the file is unlocked even when
    // the test stops early.
    PropertiesUnlock unlock{file};
    openPropertiesOf(file);
    auto sheet = makeSheet();
    auto* locked = pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"));
    ASSERT_FALSE(locked->isOn());
    locked->click();
    // The switch stays where the report puts it until the new report arrives.
    EXPECT_FALSE(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->isOn());
    settle();
    // Setting the immutable flag needs privilege and file-system support. An error toast means
    // this run lacks one of them, so the test stops without failing.
    if (*model->toastIsError) {
        GTEST_SKIP() << "this file system cannot lock files: " << toast();
    }
    EXPECT_TRUE(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->isOn());
    // An immutable file cannot be opened for writing, even by its owner.
    EXPECT_LT(::open(file.c_str(), O_WRONLY | O_CLOEXEC), 0);
    // The switch is looked up again rather than reusing locked, so the check still finds it after
    // a new report rebuilds the page.
    pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->click();
    settle();
    EXPECT_FALSE(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->isOn());

    // Hidden files shown, so that the item stays listed and selected once it is hidden.
    model->toggleHiddenFiles();
    settle();
    pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesHiddenSwitch"))->click();
    settle();
    EXPECT_TRUE(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesHiddenSwitch"))->isOn());
    // Hiding adds the item's name, ending in a newline, to the folder's .hidden file.
    EXPECT_EQ(dir.readFile("home/work/.hidden"), "locked.txt\n");
}

TEST_F(PropertiesSheet, ALockRefusedOnAReadOnlyMountLeavesTheSwitchOffWithTheError)
{
    // Mounting needs root. A private mount namespace keeps the bind mount from showing outside
    // this process.
    if (::geteuid() != 0 || !vexo::test::privateMountNamespace()) {
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    }
    const std::string sealed = dir.makeFolder("home/work/sealed");
    const std::string file = dir.makeFile("home/work/sealed/kept.txt", "kept");
    // First bind-mounts the folder onto itself so it becomes its own mount point.
    ASSERT_EQ(::mount(sealed.c_str(), sealed.c_str(), nullptr, MS_BIND, nullptr), 0);
    // Linux ignores MS_RDONLY on the first bind, so read-only takes a second, remount call.
    ASSERT_EQ(::mount(nullptr, sealed.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
    // The report is taken after the remount, so it is read from the read-only mount.
    model->inspectEntry(entryAt(file));
    settle();
    auto sheet = makeSheet();
    pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->click();
    settle();
    ::umount2(sealed.c_str(), MNT_DETACH);
    EXPECT_TRUE(*model->toastIsError) << toast();
    EXPECT_FALSE(pageChild<VexoToggleSwitch>(*sheet, QStringLiteral("propertiesLockedSwitch"))->isOn());
    // After the refusal, the model's report still says unlocked.
    EXPECT_FALSE((*model->inspectionReport)->isLocked);
}

// Cells are named chmodCell-shift-bit: shift 6, 3 or 0 picks owner, group or others; bit 4, 2 or 1
// picks read, write or execute. 0644 sets owner 4+2, group 4 and others 4.
TEST_F(PropertiesSheet, TheMatrixFlipsOneBitKeepingSpecialBitsAndPresetsReplaceTheMode)
{
    const std::string file = dir.makeFile("home/work/tool.sh", "#!/bin/sh\n", 0644);
    openPropertiesOf(file);
    auto sheet = makeSheet();
    selectTab(*sheet, PropertiesDialogTab::security);
    EXPECT_EQ(pageRowValue(*sheet, "Octal Mode"), "644");
    EXPECT_EQ(pageRowValue(*sheet, "Owner : Group"),
              (*model->inspectionReport)->ownerName + " : " + (*model->inspectionReport)->groupName);
    const auto cellIsSet = [&](int shift, int bit) {
        return pageChild(*sheet, QStringLiteral("chmodCell-%1-%2").arg(shift).arg(bit))->property("isSet").toBool();
    };
    EXPECT_TRUE(cellIsSet(6, 4) && cellIsSet(6, 2) && cellIsSet(3, 4) && cellIsSet(0, 4));
    EXPECT_FALSE(cellIsSet(6, 1) || cellIsSet(3, 2) || cellIsSet(0, 1));
    // The recursive button is only offered for folders.
    EXPECT_EQ(pageChild(*sheet, QStringLiteral("chmodRecursiveButton")), nullptr);

    // Setting owner execute on 0644 adds 0100, giving 0744.
    click(*sheet, QStringLiteral("chmodCell-6-1"));
    settle();
    EXPECT_EQ(propertiesModeOf(file), 0744u);
    EXPECT_EQ(pageRowValue(*sheet, "Octal Mode"), "744");
    EXPECT_EQ(toast(), "chmod 744 ✓");

    // Adds setuid outside the dialog. The new report must bring it in before the next flip.
    ASSERT_EQ(::chmod(file.c_str(), 04755), 0);
    model->inspectEntry(entryAt(file));
    settle();
    // The octal row shows only the three permission digits; the setuid bit is not shown.
    EXPECT_EQ(pageRowValue(*sheet, "Octal Mode"), "755");
    click(*sheet, QStringLiteral("chmodCell-0-4"));
    settle();
    // Clearing others read removes 04 and keeps setuid: 04755 → 04751.
    EXPECT_EQ(propertiesModeOf(file), 04751u);

    const auto presets = sheet->page()->findChildren<QAbstractButton*>(QStringLiteral("chmodPreset"));
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0]->text(), QString("644 (rw-r--r--)"));
    EXPECT_EQ(presets[1]->text(), QString("755 (rwxr-xr-x)"));
    EXPECT_EQ(presets[2]->text(), QString("600 (rw-------)"));
    // A preset replaces the whole mode, setuid included: 04751 → 0644.
    presets[0]->click();
    settle();
    EXPECT_EQ(propertiesModeOf(file), 0644u);

    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    model->inspectEntry(entryAt(file));
    settle();
    // Mode 0 is still shown as three digits.
    EXPECT_EQ(pageRowValue(*sheet, "Octal Mode"), "000");
    for (int shift : {6, 3, 0}) {
        for (int bit : {4, 2, 1}) {
            EXPECT_FALSE(cellIsSet(shift, bit));
        }
    }
    click(*sheet, QStringLiteral("chmodCell-3-2"));
    settle();
    // Setting group write on 0 gives 020 alone.
    EXPECT_EQ(propertiesModeOf(file), 020u);
}

TEST_F(PropertiesSheet, TheModeRulesOfTheMatrix)
{
    struct Case {
        std::uint16_t mode, bit;
        int shift;
        std::uint16_t expected;
    };
    // A flip toggles bit<<shift and keeps the other twelve bits. For example, 07777 with owner
    // read (4<<6 = 0400) cleared becomes 07377.
    for (const Case& item : {Case{0644, 1, 6, 0744}, Case{04755, 4, 0, 04751}, Case{0, 2, 3, 020}, Case{07777, 4, 6, 07377}}) {
        EXPECT_EQ(ExplorerPropertiesSheetView::flippedMode(item.mode, item.bit, item.shift), item.expected) << item.mode;
    }
    // The text drops everything above 0777 and pads to three digits, so 07 reads "007".
    EXPECT_EQ(ExplorerPropertiesSheetView::octalModeText(04755), "755");
    EXPECT_EQ(ExplorerPropertiesSheetView::octalModeText(07), "007");
}

// The recursive button applies the folder's own current mode to everything inside it.
TEST_F(PropertiesSheet, AFolderOffersTheRecursiveButtonWithItsCurrentModeAndTheMatrixReadsTurkish)
{
    const std::string folder = dir.makeFolder("home/work/share", 0755);
    const std::string inner = dir.makeFile("home/work/share/inner.txt", "i", 0600);
    openPropertiesOf(folder);
    auto sheet = makeSheet();
    selectTab(*sheet, PropertiesDialogTab::security);
    click(*sheet, QStringLiteral("chmodRecursiveButton"));
    settle();
    // The inner file goes from 0600 to the folder's 0755.
    EXPECT_EQ(propertiesModeOf(inner), 0755u);
    EXPECT_EQ(propertiesModeOf(folder), 0755u);

    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("chmodRowTitle")), (std::vector<std::string>{"Sahip", "Grup", "Diğerleri"}));
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("chmodColumnTitle")),
              (std::vector<std::string>{"Oku (4)", "Yaz (2)", "Çalıştır (1)"}));
    // The preset labels are the same in both languages.
    EXPECT_EQ(sheet->page()->findChildren<QAbstractButton*>(QStringLiteral("chmodPreset")).front()->text(),
              QString("644 (rw-r--r--)"));
    EXPECT_EQ(pageRowValue(*sheet, "Sekizlik Mod"), "755");
}

TEST_F(PropertiesSheet, DigestsAreComputedOnDemandAndMatchSha256sum)
{
    const std::string file = dir.makeFile("home/work/data.bin", "the quick brown fox\n");
    openPropertiesOf(file);
    auto sheet = makeSheet();
    selectTab(*sheet, PropertiesDialogTab::details);
    auto* compute = pageChild(*sheet, QStringLiteral("checksumComputeButton"));
    EXPECT_TRUE(compute->isEnabled());
    // The digest rows appear only after a computation is asked for.
    EXPECT_TRUE(pageRows(*sheet).empty());
    EXPECT_EQ(pageChild<QLabel>(*sheet, QStringLiteral("checksumFolderNote")), nullptr);
    compute->click();
    // The button is disabled as soon as it is clicked and enabled again once the result is in.
    EXPECT_FALSE(pageChild(*sheet, QStringLiteral("checksumComputeButton"))->isEnabled());
    settle();
    EXPECT_TRUE(pageChild(*sheet, QStringLiteral("checksumComputeButton"))->isEnabled());
    // The rows come in a fixed order: SHA-256, SHA-1, MD5.
    EXPECT_EQ(pageRowLabels(*sheet), (std::vector<std::string>{"SHA-256", "SHA-1", "MD5"}));
    EXPECT_EQ(pageRowValue(*sheet, "SHA-256"), propertiesSha256sumOf(file));

    // A computation that fails gives the button back and says why.
    compute = pageChild(*sheet, QStringLiteral("checksumComputeButton"));
    compute->click();
    // The file is deleted after the request is queued but before it runs, so the computation fails
    // when it runs during settle.
    std::filesystem::remove(file);
    settle();
    EXPECT_TRUE(*model->toastIsError);
    EXPECT_TRUE(pageChild(*sheet, QStringLiteral("checksumComputeButton"))->isEnabled());

    const std::string folder = dir.makeFolder("home/work/docs");
    openPropertiesOf(folder);
    // For a folder, the button is disabled and a note explains why.
    EXPECT_FALSE(pageChild(*sheet, QStringLiteral("checksumComputeButton"))->isEnabled());
    EXPECT_EQ(pageChild<QLabel>(*sheet, QStringLiteral("checksumFolderNote"))->text(), QString("Checksums apply to files."));
}

TEST_F(PropertiesSheet, TheAttributeListCountsShowsSizesAndRemovesWithoutAsking)
{
    const std::string file = dir.makeFile("home/work/tagged.txt", "t");
    openPropertiesOf(file);
    auto sheet = makeSheet();
    selectTab(*sheet, PropertiesDialogTab::details);
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("propertiesHeading")),
              (std::vector<std::string>{"CRYPTOGRAPHIC CHECKSUMS", "EXTENDED ATTRIBUTES (0)"}));
    EXPECT_EQ(pageChild<QLabel>(*sheet, QStringLiteral("xattrEmptyNote"))->text(), QString("No extended attributes attached."));

    // A 1234-byte value, so the size shown can be checked against a known length.
    ASSERT_TRUE(dir.setXattr("home/work/tagged.txt", "user.note", std::string(1234, 'n')));
    model->inspectEntry(entryAt(file));
    settle();
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("xattrName")), std::vector<std::string>{"user.note"});
    // The label may shorten what it displays. fullText holds the whole text: the size, then the
    // value.
    const QString detail = pageChild<QLabel>(*sheet, QStringLiteral("xattrDetail"))->property("fullText").toString();
    EXPECT_TRUE(detail.startsWith("1234 B · nnnn")) << detail.toStdString();
    EXPECT_EQ(pageChild<QLabel>(*sheet, QStringLiteral("xattrEmptyNote")), nullptr);

    setLanguage(VexoLanguage::tr);
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("propertiesHeading")),
              (std::vector<std::string>{"KRİPTOGRAFİK DOĞRULAMA", "EXTENDED ATTRIBUTES (1)"}));
    // Removal happens with no confirmation step; the next settle already sees the attribute gone.
    click(*sheet, QStringLiteral("xattrRemoveButton"));
    settle();
    EXPECT_LT(::lgetxattr(file.c_str(), "user.note", nullptr, 0), 0);
    EXPECT_EQ(pageTexts(*sheet, QStringLiteral("propertiesHeading")).back(), "EXTENDED ATTRIBUTES (0)");
    // The confirmation toast names the attribute and uses the current language.
    EXPECT_EQ(toast(), "user.note özniteliği kaldırıldı");
}

TEST_F(PropertiesSheet, OKRenamesWhenTheTrimmedNameChangedAndNotOtherwise)
{
    const std::string file = dir.makeFile("home/work/Report.txt", "r");
    openPropertiesOf(file);
    auto sheet = makeSheet();

    // Blanks round the same name: nothing to do.
    typeName(*sheet, "  Report.txt  ");
    footerButton(*sheet, "propertiesOKButton")->click();
    settle();
    // OK still closes the dialog when there is nothing to rename.
    EXPECT_EQ(closeCount, 1);
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"Report.txt"});
    // No toast at all: no rename was attempted.
    EXPECT_FALSE(model->toastMessage->has_value());

    // An emptied field closes without renaming.
    typeName(*sheet, "");
    footerButton(*sheet, "propertiesOKButton")->click();
    settle();
    EXPECT_EQ(closeCount, 2);
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"Report.txt"});

    // Letter case alone is a change.
    typeName(*sheet, "report.txt");
    footerButton(*sheet, "propertiesOKButton")->click();
    settle();
    EXPECT_EQ(closeCount, 3);
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(toast(), "Renamed to 'report.txt'");
}

TEST_F(PropertiesSheet, ReturnThenOKRenamesOnceAndLaterEditsReachTheRenamedItem)
{
    const std::string file = dir.makeFile("home/work/draft.txt", "d", 0644);
    openPropertiesOf(file);
    auto sheet = makeSheet();
    typeName(*sheet, "final.txt");
    // Return starts the rename. The OK click that follows, before settle, must not queue a second
    // one.
    QTest::keyClick(sheet->nameField(), Qt::Key_Return);
    // Before the rename lands, OK asks for nothing more.
    footerButton(*sheet, "propertiesOKButton")->click();
    // Exactly one job is waiting on the file-operations lane.
    EXPECT_EQ(lanes->pending(Lane::fileOperations), 1u);
    settle();
    EXPECT_EQ(namesIn(work), std::vector<std::string>{"final.txt"});
    EXPECT_EQ(toast(), "Renamed to 'final.txt'");
    ASSERT_TRUE(model->inspectionReport->has_value());
    EXPECT_EQ((*model->inspectionReport)->name, "final.txt");
    // The inspected entry follows the rename, so later actions act on the new path.
    EXPECT_EQ((*model->inspectedEntry)->url(), work + "/final.txt");
    EXPECT_EQ(sheet->nameField()->text(), QString("final.txt"));

    // After the rename the field matches the new name, so OK does nothing.
    footerButton(*sheet, "propertiesOKButton")->click();
    settle();
    EXPECT_FALSE(*model->toastIsError) << toast();
    // One undo entry shows the rename ran once.
    EXPECT_EQ(model->undoStack->size(), 1u);

    selectTab(*sheet, PropertiesDialogTab::security);
    click(*sheet, QStringLiteral("chmodCell-6-1"));
    settle();
    // The mode change reaches the renamed file, not the old path.
    EXPECT_EQ(propertiesModeOf(work + "/final.txt"), 0744u);
    EXPECT_FALSE(*model->toastIsError) << toast();
}

TEST_F(PropertiesSheet, TabsSitAtTheLeadingEdgeAndCopyPathUsesTheClipboard)
{
    const std::string file = dir.makeFile("home/work/path.txt", "p");
    openPropertiesOf(file);
    auto sheet = makeSheet();
    std::vector<PropertiesTabButton*> tabs;
    for (int index = 0; index < 3; ++index) {
        tabs.push_back(sheet->findChild<PropertiesTabButton*>(QStringLiteral("propertiesTab%1").arg(index)));
    }
    EXPECT_EQ(tabs[0]->text(), QString("General"));
    EXPECT_EQ(tabs[1]->text(), QString("Security & chmod"));
    EXPECT_EQ(tabs[2]->text(), QString("Hashes & xattr"));
    EXPECT_TRUE(tabs[0]->isSelectedTab());
    // The first tab starts 18 px from the left, and the row ends before 400 px, so the tabs hug
    // the leading edge.
    EXPECT_EQ(tabs[0]->x(), 18);
    EXPECT_LT(tabs[2]->geometry().right(), 400);
    selectTab(*sheet, PropertiesDialogTab::details);
    EXPECT_TRUE(tabs[2]->isSelectedTab() && !tabs[0]->isSelectedTab());
    // The tab stays through a new report.
    model->inspectEntry(entryAt(file));
    settle();
    EXPECT_EQ(sheet->state().selectedTab, PropertiesDialogTab::details);

    footerButton(*sheet, "propertiesCopyPathButton")->click();
    // The clipboard holds the full path of the inspected file.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), file);
    EXPECT_EQ(toast(), "Path copied");
    EXPECT_FALSE(*model->toastIsError);
}

} // namespace
