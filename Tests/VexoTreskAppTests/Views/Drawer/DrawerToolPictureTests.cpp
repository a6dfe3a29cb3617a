// The look of the Duplicates and Disk Usage tabs: each state in English and Turkish against its golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Drawer/DrawerTestSupport.h"

namespace {

using vexo::app::test::DrawerFixture;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderDrawerPart;
using vexo::app::test::setDrawerLanguage;
using vexo::viewmodel::BottomDrawerTab;

// Three groups for the Duplicates picture: one of three paths at 1,000,000 bytes, one of 40 frame
// paths at 20,000 bytes, and one of two paths at 4096 bytes. The third, "cc", is the one the test
// marks as being trashed.
std::vector<DuplicateGroup> toolPictureGroups()
{
    std::vector<std::string> many;
    // Runs 1 to 40 inclusive, so the paths go from frame-1.png to frame-40.png, with no zero
    // padding.
    for (int index = 1; index <= 40; ++index) {
        many.push_back("/data/frames/frame-" + std::to_string(index) + ".png");
    }
    return {
        DuplicateGroup("aa", 1'000'000, {"/data/a/holiday.mov", "/data/b/holiday copy.mov", "/data/c/holiday (1).mov"}),
        DuplicateGroup("bb", 20'000, std::move(many)),
        DuplicateGroup("cc", 4096, {"/data/notes.txt", "/data/old/notes.txt"}),
    };
}

// A finished report built by hand: eleven items under /data/Projects adding up to exactly the
// 10,000,000 total bytes.
DiskUsageReport toolPictureReport()
{
    DiskUsageReport report;
    report.rootURL = "/data/Projects";
    report.totalBytes = 10'000'000;
    report.durationSeconds = 0.4271;
    const std::vector<std::pair<std::string, std::int64_t>> children{
        {"Videos", 4'200'000},  {"node_modules", 2'100'000}, {"archive.zip", 1'300'000}, {"Photos", 900'000},
        {"build", 600'000},     {"docs", 400'000},            {"report.pdf", 250'000},    {"notes.txt", 150'000},
        {"icons", 60'000},      {"README.md", 30'000},        {"empty.log", 0},
    };
    for (const auto& [name, bytes] : children) {
        // A name without a dot counts as a folder. "Videos" and "node_modules" become folders;
        // "archive.zip" and "empty.log" become files.
        const bool folder = name.find('.') == std::string::npos;
        // The share is bytes over the total. For example, Videos is 4,200,000 / 10,000,000 = 0.42,
        // and empty.log at 0 bytes gives 0.
        report.items.emplace_back(report.rootURL + "/" + name, name, folder, bytes,
                                  static_cast<double>(bytes) / static_cast<double>(report.totalBytes));
    }
    return report;
}

QImage toolPicture(DrawerFixture& fixture, BottomDrawerTab tab, const QString& name)
{
    fixture.model().bottomDrawerTab = tab;
    // Resized again for each tab because the size hint's height can differ from one tab to the
    // next. The width stays at 900 so pictures compare at a fixed size.
    fixture.drawer->resize(900, fixture.drawer->sizeHint().height());
    const QImage picture = renderDrawerPart(*fixture.drawer);
    // Keeps the picture under its name even when no golden is checked, so a person can look at it.
    keepWindowPicture(picture, name);
    return picture;
}

} // namespace

TEST(DrawerToolPictures, DuplicatesAndDiskUsageInBothLanguagesMatchTheirGoldens)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    for (const auto& [language, suffix] :
         {std::pair{VexoLanguage::en, QStringLiteral("en")}, std::pair{VexoLanguage::tr, QStringLiteral("tr")}}) {
        setDrawerLanguage(model, language);
        // Both tools are put back to their empty states at the start of each language, because the
        // previous pass left them filled.
        model.duplicateGroups = std::vector<DuplicateGroup>();
        model.diskUsageReport = std::nullopt;
        EXPECT_TRUE(matchesWindowGolden(toolPicture(fixture, BottomDrawerTab::duplicates, "drawer-duplicates-empty-" + suffix),
                                        "drawer-duplicates-empty-" + suffix));
        EXPECT_TRUE(matchesWindowGolden(toolPicture(fixture, BottomDrawerTab::diskUsage, "drawer-disk-usage-none-" + suffix),
                                        "drawer-disk-usage-none-" + suffix));

        model.duplicateGroups = toolPictureGroups();
        // Only "cc" is marked as being trashed, so one picture shows a busy group beside two idle
        // ones.
        model.duplicateGroupsBeingTrashed = std::set<std::string>{"cc"};
        EXPECT_TRUE(matchesWindowGolden(toolPicture(fixture, BottomDrawerTab::duplicates, "drawer-duplicates-" + suffix),
                                        "drawer-duplicates-" + suffix));
        // Cleared so the scanning picture shows no trashed group.
        model.duplicateGroupsBeingTrashed = std::set<std::string>();
        // The busy buttons are kept for a person to look at: the indicator turns, so no golden.
        model.isScanningDuplicates = true;
        toolPicture(fixture, BottomDrawerTab::duplicates, "drawer-duplicates-scanning-" + suffix);
        model.isScanningDuplicates = false;

        model.diskUsageReport = toolPictureReport();
        EXPECT_TRUE(matchesWindowGolden(toolPicture(fixture, BottomDrawerTab::diskUsage, "drawer-disk-usage-" + suffix),
                                        "drawer-disk-usage-" + suffix));
        // Kept without a golden, like the scanning picture.
        model.isAnalyzingDiskUsage = true;
        toolPicture(fixture, BottomDrawerTab::diskUsage, "drawer-disk-usage-analysing-" + suffix);
        model.isAnalyzingDiskUsage = false;
        // A report with no items and a default total of bytes, only a root and a duration, gives
        // the finished-but-empty state. This differs from the none state, where the report is
        // absent.
        DiskUsageReport empty;
        empty.rootURL = "/data/Empty";
        empty.durationSeconds = 0.001;
        model.diskUsageReport = empty;
        EXPECT_TRUE(matchesWindowGolden(
            toolPicture(fixture, BottomDrawerTab::diskUsage, "drawer-disk-usage-empty-" + suffix),
            "drawer-disk-usage-empty-" + suffix));
    }
}
