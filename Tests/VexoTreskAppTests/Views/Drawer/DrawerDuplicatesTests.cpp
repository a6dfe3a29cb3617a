// The Duplicates tab over a real model and real files: the hint before a scan, the scan's busy button, the
// group rows and their summary, the "Keep 1st & Trash Extras" press (mouse and Space) that a second press
// cannot repeat, and groups whose files changed between the scan and the press.
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Views/Drawer/DrawerTestSupport.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupDelegate.h"
#include "VexoTreskApp/Views/Drawer/DuplicateGroupListModel.h"
#include "VexoTreskApp/Views/Drawer/DuplicatesDrawerTab.h"
#include "VexoTreskCore/Engine/FileOperationsEngine.h"

namespace {

using vexo::app::DuplicateGroupDelegate;
using vexo::app::DuplicatesDrawerTab;
using vexo::app::test::DrawerFixture;
using vexo::app::test::setDrawerLanguage;
using vexo::viewmodel::BottomDrawerTab;

// The size of every file makeDuplicate writes. Files written with the same fill byte are
// byte-identical, so each fill letter forms one group.
constexpr std::size_t kDuplicateFileSize = 500'000;

struct DuplicatesTabFixture : DrawerFixture {
    DuplicatesDrawerTab& tab() { return *drawer->duplicatesContent(); }

    DuplicatesTabFixture()
    {
        // The Duplicates tab is selected before the drawer is shown, so the tab's widgets are on
        // screen for the visibility checks.
        model().bottomDrawerTab = BottomDrawerTab::duplicates;
        drawer->resize(900, drawer->sizeHint().height());
        drawer->show();
        QApplication::processEvents();
    }

    std::string makeDuplicate(const std::string& name, char fill)
    {
        // Returns the path of the file written under home/work.
        return studio.dir.makeFile("home/work/" + name, std::string(kDuplicateFileSize, fill));
    }

    void scan()
    {
        // Presses Scan as a user would, then runs the queued work and the view updates that
        // follow.
        QTest::mouseClick(tab().scanButton(), Qt::LeftButton);
        settle();
        QApplication::processEvents();
    }

    QRect rowRect(int row) const
    {
        auto* list = drawer->duplicatesContent()->list();
        // The row's rectangle comes from the list view that the delegate paints in.
        return list->visualRect(list->model()->index(row, 0));
    }

    // A click on the button of the row at `row`.
    void pressRow(int row)
    {
        auto* list = tab().list();
        // The button's position depends on the language as well as the row, so the delegate is
        // asked with the model's current language.
        const QRect button = tab().delegate()->buttonRect(rowRect(row), model().settings->language);
        // The click goes to the viewport, the widget that receives an item view's mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    }

    std::string duplicatesTitle() { return drawer->tabButton(BottomDrawerTab::duplicates)->text().toStdString(); }
    // Falls back to a marker text when no toast is set, so a failure message shows that case
    // plainly.
    std::string toast() const { return studio.model->toastMessage->value_or("(no toast)"); }

    static std::vector<std::string> trashedNames()
    {
        std::vector<std::string> names;
        std::error_code error;
        // The error_code overload keeps a missing trash folder from throwing, and an empty list
        // comes back instead.
        for (const auto& item : std::filesystem::directory_iterator(FileOperationsEngine::userTrashURL(), error)) {
            names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(DrawerDuplicates, BeforeAnyScanTheHintTheZeroAndTheScanLabelShow)
{
    DuplicatesTabFixture fixture;
    DuplicatesDrawerTab& tab = fixture.tab();
    EXPECT_TRUE(tab.hintLabel()->isVisible());
    EXPECT_FALSE(tab.list()->isVisible());
    EXPECT_EQ(tab.hintLabel()->text().toStdString(),
              "Click 'Scan Folder' to detect byte-identical files using 3-stage SHA-256 verification.");
    // The tab title counts groups, and shows zero before any scan.
    EXPECT_EQ(fixture.duplicatesTitle(), "Duplicates (0)");
    EXPECT_EQ(tab.scanButton()->text().toStdString(), "Scan Folder");
    EXPECT_TRUE(tab.scanButton()->isEnabled());
    EXPECT_FALSE(tab.spinner()->isVisible());

    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(tab.scanButton()->text().toStdString(), "Klasörü Tara");
    EXPECT_EQ(tab.titleLabel()->text().toStdString(), "Aktif Klasörde SHA-256 Doğrulamalı Kopyalar");
}

TEST(DrawerDuplicates, AScanShowsTheIndicatorThenOneRowPerGroupWithItsSummary)
{
    DuplicatesTabFixture fixture;
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        // Three 1 MB files of 'm' make one group, and the two 'x' files make another.
        fixture.studio.dir.makeFile(std::string("home/work/") + name, std::string(1'000'000, 'm'));
    }
    fixture.makeDuplicate("x-1.txt", 'x');
    fixture.makeDuplicate("x-2.txt", 'x');
    DuplicatesDrawerTab& tab = fixture.tab();

    QTest::mouseClick(tab.scanButton(), Qt::LeftButton);
    // Right after the click, before any event has run, the model already reports that it is
    // scanning.
    ASSERT_TRUE(*fixture.model().isScanningDuplicates);
    QApplication::processEvents();
    EXPECT_FALSE(tab.scanButton()->isEnabled());
    EXPECT_TRUE(tab.spinner()->isVisible());
    EXPECT_TRUE(tab.spinner()->isSpinning());
    EXPECT_TRUE(tab.scanButton()->text().isEmpty()) << "the indicator stands in for the label";

    fixture.settle();
    QApplication::processEvents();
    EXPECT_TRUE(tab.scanButton()->isEnabled());
    EXPECT_FALSE(tab.spinner()->isVisible());
    EXPECT_FALSE(tab.hintLabel()->isVisible());
    ASSERT_EQ(tab.list()->model()->rowCount(), 2);
    EXPECT_EQ(fixture.duplicatesTitle(), "Duplicates (2)");
    // The group that frees the most comes first.
    const DuplicateGroup* first = tab.groupModel()->groupAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(DuplicateGroupDelegate::summaryText(*first, VexoLanguage::en).toStdString(),
              "3× · 1.0 MB (save 2.0 MB)");
    EXPECT_EQ(DuplicateGroupDelegate::summaryText(*first, VexoLanguage::tr).toStdString(),
              "3× · 1.0 MB (kazanç 2.0 MB)");
    const QFontMetricsF metrics(DuplicateGroupDelegate::nameFont());
    // At 1000 points the whole line fits: the names in order, joined by a spaced middle dot.
    EXPECT_EQ(DuplicateGroupDelegate::nameLine(*first, metrics, 1000).toStdString(), "a.bin  ·  b.bin  ·  c.bin");
}

TEST(DrawerDuplicates, AScanFindingNothingKeepsTheHintAndNamesTheFolder)
{
    DuplicatesTabFixture fixture;
    fixture.studio.dir.makeFile("home/work/one.txt", "one");
    fixture.studio.dir.makeFile("home/work/two.txt", "two");
    fixture.scan();
    EXPECT_TRUE(fixture.tab().hintLabel()->isVisible());
    // With no groups found, the hint stays and a toast names the scanned folder.
    EXPECT_EQ(fixture.toast(), "No duplicate files found in work");
    EXPECT_EQ(fixture.duplicatesTitle(), "Duplicates (0)");
}

TEST(DrawerDuplicates, ThisPCASmartGroupOrAnArchiveStartsNoScan)
{
    DuplicatesTabFixture fixture;
    auto& model = fixture.model();
    const std::vector<VirtualLocation> places{VirtualLocation::thisPC(),
                                              VirtualLocation::smartGroup(SmartGroupKind::largeFiles),
                                              VirtualLocation::archive(fixture.at("bundle.zip"), "")};
    for (const VirtualLocation& place : places) {
        model.pane(0).navigate(place, true);
        // The drawer is put on another tab, so the checks below can show that a refused scan does
        // not switch tabs.
        model.bottomDrawerTab = BottomDrawerTab::shelf;
        fixture.settle();
        QTest::mouseClick(fixture.tab().scanButton(), Qt::LeftButton);
        EXPECT_FALSE(*model.isScanningDuplicates) << place.displayPath();
        EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf) << place.displayPath();
        // No scan starts, the tab does not change, and no toast appears.
        EXPECT_FALSE(model.toastMessage->has_value()) << place.displayPath();
    }
}

TEST(DrawerDuplicates, APressTrashesTheCopiesOnceAndTheRowLeavesWhenTheyWent)
{
    DuplicatesTabFixture fixture;
    const std::string kept = fixture.makeDuplicate("a-1.txt", 'a');
    fixture.makeDuplicate("a-2.txt", 'a');
    fixture.makeDuplicate("a-3.txt", 'a');
    fixture.makeDuplicate("b-1.txt", 'b');
    fixture.makeDuplicate("b-2.txt", 'b');
    fixture.scan();
    DuplicatesDrawerTab& tab = fixture.tab();
    ASSERT_EQ(tab.list()->model()->rowCount(), 2);
    // The a-group comes first because it frees two copies against the b-group's one. Its id is
    // kept to follow it through the trash.
    const std::string pressedID = tab.groupModel()->groupAt(0)->id();

    fixture.pressRow(0);
    EXPECT_TRUE(tab.groupModel()->isBeingTrashed(pressedID)) << "the button is off from the press";
    // A second press while the first is being checked queues nothing.
    fixture.pressRow(0);
    fixture.settle();
    QApplication::processEvents();

    // a-1 is kept and the other copies are trashed once each, even though the button was pressed
    // twice.
    EXPECT_EQ(fixture.trashedNames(), (std::vector<std::string>{"a-2.txt", "a-3.txt"}));
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(tab.groupModel()->isBeingTrashed(pressedID));
    ASSERT_EQ(tab.list()->model()->rowCount(), 1);
    // The row that remains is the b-group.
    EXPECT_NE(tab.groupModel()->groupAt(0)->id(), pressedID);
    EXPECT_EQ(fixture.duplicatesTitle(), "Duplicates (1)");
    EXPECT_EQ(fixture.toast(), "Trashed 2 duplicate(s), kept original");

    // Space presses the current row's button.
    tab.list()->setFocus();
    // The row is made current so that Space acts on its button.
    tab.list()->setCurrentIndex(tab.list()->model()->index(0, 0));
    QTest::keyClick(tab.list(), Qt::Key_Space);
    fixture.settle();
    QApplication::processEvents();
    // The last group leaves, and the list gives way to the hint again.
    EXPECT_EQ(tab.list()->model()->rowCount(), 0);
    EXPECT_TRUE(tab.hintLabel()->isVisible());
    EXPECT_EQ(fixture.trashedNames(), (std::vector<std::string>{"a-2.txt", "a-3.txt", "b-2.txt"}));
}

TEST(DrawerDuplicates, ACopyEditedSinceTheScanStaysAndItsRowKeepsTheFilesLeft)
{
    DuplicatesTabFixture fixture;
    fixture.makeDuplicate("c-1.txt", 'c');
    const std::string edited = fixture.makeDuplicate("c-2.txt", 'c');
    fixture.makeDuplicate("c-3.txt", 'c');
    fixture.scan();
    // After the scan, c-2 is rewritten with different bytes.
    fixture.studio.dir.makeFile("home/work/c-2.txt", std::string(kDuplicateFileSize, 'e'));

    fixture.pressRow(0);
    fixture.settle();
    QApplication::processEvents();
    EXPECT_TRUE(std::filesystem::exists(edited));
    // Only the unchanged extra copy, c-3, is trashed, and an error toast names c-2.
    EXPECT_EQ(fixture.trashedNames(), (std::vector<std::string>{"c-3.txt"}));
    EXPECT_NE(fixture.toast().find("c-2.txt"), std::string::npos) << fixture.toast();
    EXPECT_TRUE(*fixture.model().toastIsError);
    auto& tab = fixture.tab();
    ASSERT_EQ(tab.list()->model()->rowCount(), 1);
    const QFontMetricsF metrics(DuplicateGroupDelegate::nameFont());
    // The row keeps the files still on disk: the original and the edited copy.
    EXPECT_EQ(DuplicateGroupDelegate::nameLine(*tab.groupModel()->groupAt(0), metrics, 1000).toStdString(),
              "c-1.txt  ·  c-2.txt");
    // The list takes input again once the press has finished.
    EXPECT_TRUE(tab.list()->isEnabled());
}

TEST(DrawerDuplicates, AKeptOriginalDeletedSinceTheScanTrashesNothingOfItsGroup)
{
    DuplicatesTabFixture fixture;
    const std::string original = fixture.makeDuplicate("d-1.txt", 'd');
    fixture.makeDuplicate("d-2.txt", 'd');
    fixture.scan();
    // The file that the press would keep is deleted after the scan.
    std::filesystem::remove(original);

    fixture.pressRow(0);
    fixture.settle();
    QApplication::processEvents();
    // With the original gone, no copy is trashed, so no content is lost.
    EXPECT_TRUE(fixture.trashedNames().empty());
    EXPECT_TRUE(std::filesystem::exists(fixture.at("d-2.txt")));
    EXPECT_EQ(fixture.tab().list()->model()->rowCount(), 1);
    EXPECT_NE(fixture.toast().find("d-1.txt"), std::string::npos) << fixture.toast();
    EXPECT_TRUE(*fixture.model().toastIsError);
}

TEST(DrawerDuplicates, TheNameLineOfAHugeGroupStopsAtTheRowsWidth)
{
    std::vector<std::string> files;
    for (int index = 0; index < 100'000; ++index) {
        files.push_back("/data/copy-" + std::to_string(index) + ".bin");
    }
    // A group of 100,000 paths, built directly without a scan.
    const DuplicateGroup group("ff", 10, std::move(files));
    const QFontMetricsF metrics(DuplicateGroupDelegate::nameFont());
    const QString line = DuplicateGroupDelegate::nameLine(group, metrics, 300);
    EXPECT_TRUE(line.startsWith(QStringLiteral("copy-0.bin  ·  copy-1.bin"))) << line.toStdString();
    // U+2026, the ellipsis, ends a line that was cut.
    EXPECT_TRUE(line.endsWith(QChar(0x2026))) << line.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(line), 300);
    // The cut line stays far shorter than all the names joined together.
    EXPECT_LT(line.size(), 100);
}
