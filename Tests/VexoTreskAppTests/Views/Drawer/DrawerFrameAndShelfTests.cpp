// The drawer's frame and its Drop Shelf over a real model on the manual executor and lanes: the tab titles in
// both languages, the selected tab, closing and reopening, the shelf's buttons and cards, real drops of file
// URLs, web links and plain text, and what Copy Here and Move Here do with real files.
#include <QDialog>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "VexoKit/System/VexoMainThreadMark.h"
#include "Views/Drawer/DrawerTestSupport.h"
#include "Support/ArchiveTools.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"
#include "VexoTreskApp/Views/Drawer/ShelfCardView.h"
#include "VexoTreskApp/Views/Drawer/ShelfDrawerTab.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace {

using vexo::app::DrawerTabButton;
using vexo::app::ShelfDrawerTab;
using vexo::app::TreskIconCache;
using vexo::app::test::DrawerFixture;
using vexo::app::test::sendDragEnter;
using vexo::app::test::sendDrop;
using vexo::app::test::setDrawerLanguage;
using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::StudioProperty;

// The five drawer tabs in the order the tests walk them. The shelf comes first, and it is the tab
// already selected at the start.
constexpr std::array<BottomDrawerTab, 5> kShelfTestTabs{BottomDrawerTab::shelf, BottomDrawerTab::terminal,
                                                        BottomDrawerTab::transfers, BottomDrawerTab::duplicates,
                                                        BottomDrawerTab::diskUsage};

QStringList shelfTestTitles(const vexo::app::TreskBottomDrawerView& drawer)
{
    QStringList titles;
    for (BottomDrawerTab tab : kShelfTestTabs) {
        // Reads each tab button's title in the order of kShelfTestTabs.
        titles << drawer.tabButton(tab)->text();
    }
    return titles;
}

std::unique_ptr<QMimeData> shelfTestFileDrag(const std::vector<std::string>& paths)
{
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths) {
        // Wraps each local path as a file URL, the form a drag of files carries.
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    mime->setUrls(urls);
    return mime;
}

} // namespace

TEST(DrawerFrame, AnEmptyShelfShowsZeroDisabledTransfersNoClearButtonAndTheEmptyText)
{
    DrawerFixture fixture;
    ShelfDrawerTab* shelf = fixture.drawer->shelfContent();
    EXPECT_EQ(shelfTestTitles(*fixture.drawer),
              (QStringList{"Drop Shelf (0)", "Terminal", "Transfers (0)", "Duplicates (0)", "Disk Usage"}));
    EXPECT_FALSE(shelf->copyButton()->isEnabled());
    EXPECT_FALSE(shelf->moveButton()->isEnabled());
    EXPECT_TRUE(shelf->stageButton()->isEnabled());
    // On an empty shelf, Copy and Move have nothing to act on, while staging stays available.
    EXPECT_TRUE(shelf->clearButton()->isHidden());
    EXPECT_FALSE(shelf->emptyLabel()->isHidden());
    EXPECT_TRUE(shelf->cardsArea()->isHidden());
    EXPECT_EQ(shelf->emptyLabel()->text(),
              QString::fromUtf8("Shelf is empty — select items and press Ctrl+Shift+S or right-click → Add to Drop Shelf"));
    EXPECT_EQ(shelf->stageButton()->text(), "Stage Selected");
    EXPECT_EQ(shelf->copyButton()->text(), "Copy Here");
    EXPECT_EQ(shelf->moveButton()->text(), "Move Here");
    vexo::app::test::renderDrawerPart(*fixture.drawer);
    // Once rendered, the content area has the drawer's fixed content height.
    EXPECT_EQ(fixture.drawer->content()->height(), vexo::app::TreskBottomDrawerView::kContentHeight);

    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    EXPECT_EQ(shelfTestTitles(*fixture.drawer),
              (QStringList{QString::fromUtf8("Dosya Rafı (0)"), "Terminal", QString::fromUtf8("Aktarımlar (0)"),
                           "Kopyalar (0)", QString::fromUtf8("Disk Kullanımı")}));
    EXPECT_EQ(shelf->emptyLabel()->text(),
              QString::fromUtf8("Raf boş — öğe seçip Ctrl+Shift+S basın veya sağ tık → Dosya Rafına Ekle"));
    EXPECT_EQ(shelf->moveButton()->text(), QString::fromUtf8("Buraya Taşı"));
    EXPECT_EQ(shelf->copyButton()->text(), "Buraya Kopyala");
    EXPECT_EQ(shelf->stageButton()->text(), QString::fromUtf8("Seçiliyi Ekle"));
}

TEST(DrawerFrame, OnlyTheSelectedTabIsSelectedAndClosingKeepsTheTab)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    model.showBottomDrawer = true;
    int tabAnnouncements = 0;
    const auto token = model.addObserver([&tabAnnouncements](StudioProperty property) {
        // Counts only the announcements of the tab property.
        tabAnnouncements += property == StudioProperty::bottomDrawerTab ? 1 : 0;
    });
    for (BottomDrawerTab tab : kShelfTestTabs) {
        QTest::mouseClick(fixture.drawer->tabButton(tab), Qt::LeftButton);
        EXPECT_EQ(*model.bottomDrawerTab, tab);
        // Each tab's content page sits at the index of the tab's enumerator value.
        EXPECT_EQ(fixture.drawer->content()->currentIndex(), static_cast<int>(tab));
        for (BottomDrawerTab other : kShelfTestTabs) {
            EXPECT_EQ(fixture.drawer->tabButton(other)->isSelected(), other == tab);
        }
    }
    // Five clicks give four changes, because the first click was on the tab already selected.
    EXPECT_EQ(tabAnnouncements, 4) << "the shelf was already selected";
    QTest::mouseClick(fixture.drawer->tabButton(BottomDrawerTab::diskUsage), Qt::LeftButton);
    EXPECT_EQ(tabAnnouncements, 4) << "selecting the selected tab changes nothing";
    EXPECT_EQ(fixture.drawer->content()->currentWidget(), fixture.drawer->diskUsageContent());

    QTest::mouseClick(fixture.drawer->tabButton(BottomDrawerTab::terminal), Qt::LeftButton);
    QTest::mouseClick(fixture.drawer->closeButton(), Qt::LeftButton);
    // Closing only hides the drawer; the model keeps the terminal tab, so reopening comes back to
    // it.
    EXPECT_FALSE(*model.showBottomDrawer);
    model.showBottomDrawer = true;
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::terminal);
    EXPECT_TRUE(fixture.drawer->tabButton(BottomDrawerTab::terminal)->isSelected());
}

TEST(DrawerFrame, TheWindowShowsTheDrawerUnderThePanesWhileTheModelSaysSo)
{
    DrawerFixture fixture;
    vexo::app::MainTreskStudioView window(*fixture.modelSignals);
    window.resize(1200, 800);
    window.show();
    // The window builds its own drawer inside the drawer slot.
    auto* drawer = window.drawerSlot()->findChild<vexo::app::TreskBottomDrawerView*>();
    ASSERT_NE(drawer, nullptr);
    // The model starts with the drawer closed, so the slot is hidden.
    EXPECT_FALSE(window.drawerSlot()->isVisible());
    fixture.model().showBottomDrawer = true;
    EXPECT_TRUE(drawer->isVisible());
    fixture.model().bottomDrawerTab = BottomDrawerTab::transfers;
    QApplication::processEvents();
    EXPECT_EQ(drawer->height(), drawer->sizeHint().height()) << "the panes take the rest";
    vexo::app::test::keepWindowPicture(vexo::app::test::renderWindowPart(window), QStringLiteral("drawer-in-window"));
    // Closing from the drawer's own button hides the slot again.
    QTest::mouseClick(drawer->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(window.drawerSlot()->isVisible());
}

TEST(DrawerShelf, DropsTakeFileURLsOnlyAndAnswerWithACopy)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    fixture.studio.dir.makeFile("home/work/a.txt", "a");
    fixture.studio.dir.makeFile("home/work/b.txt", "b");
    ShelfDrawerTab& shelf = *fixture.drawer->shelfContent();

    // Each case gives the drag's data, whether the enter and the drop are accepted, the shelf's
    // size after the drop, and the expected toast.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> mime;
        bool entered;
        bool dropped;
        std::size_t shelfAfter;
        std::optional<std::string> toast;
    };
    // The cases run in order on one shelf; the last case adds the same two files again.
    const Case cases[] = {
        {"plain text only", [] {
             auto mime = std::make_unique<QMimeData>();
             // Text that looks like a path is still not a file URL, so the drag is refused at
             // enter.
             mime->setText(QStringLiteral("/etc/passwd"));
             return mime;
         }, false, false, 0, std::nullopt},
        {"a web link", [] {
             auto mime = std::make_unique<QMimeData>();
             // A URL that is not a local file passes the enter check, but the drop takes nothing.
             mime->setUrls({QUrl(QStringLiteral("https://example.invalid/a.txt"))});
             return mime;
         }, true, false, 0, std::nullopt},
        {"two new files", [&] { return shelfTestFileDrag({fixture.at("a.txt"), fixture.at("b.txt")}); }, true, true, 2,
         "Added 2 item(s) to Shelf"},
        {"the same files again", [&] { return shelfTestFileDrag({fixture.at("a.txt"), fixture.at("b.txt")}); }, true,
         true, 2, std::nullopt},
    };
    for (const Case& check : cases) {
        // Clears the toast so each case sees only its own.
        model.toastMessage = std::nullopt;
        const std::unique_ptr<QMimeData> mime = check.mime();
        EXPECT_EQ(sendDragEnter(shelf, *mime), check.entered) << check.name;
        const auto [accepted, action] = sendDrop(shelf, *mime);
        EXPECT_EQ(accepted, check.dropped) << check.name;
        if (accepted) {
            // An accepted drop reports a copy, so the drag's source keeps its files.
            EXPECT_EQ(action, Qt::CopyAction) << check.name;
        }
        fixture.settle();
        EXPECT_EQ(model.shelfURLs->size(), check.shelfAfter) << check.name;
        EXPECT_EQ(*model.toastMessage, check.toast) << check.name;
    }
    EXPECT_EQ(shelf.cards().size(), 2u);
    // Cards made while the drawer is on screen show at once, in a row as high as they are.
    fixture.drawer->show();
    // Adds the work folder itself as a third item.
    fixture.model().addURLsToShelf({fixture.work});
    ASSERT_EQ(shelf.cards().size(), 3u);
    EXPECT_TRUE(shelf.cards().back()->isVisible());
    EXPECT_EQ(shelf.cardsArea()->maximumHeight(), shelf.cards().back()->sizeHint().height());
    model.removeShelfItem(fixture.work);
    // Removing that item brings the title back to two.
    EXPECT_EQ(fixture.drawer->tabButton(BottomDrawerTab::shelf)->text(), "Drop Shelf (2)");
    EXPECT_TRUE(shelf.copyButton()->isEnabled());
    EXPECT_FALSE(shelf.clearButton()->isHidden());
}

TEST(DrawerShelf, OneNewItemFromAPaneOpensTheDrawerOnTheShelfWithTheToast)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    fixture.studio.dir.makeFile("home/work/report.pdf", "%PDF");
    model.pane(0).reload();
    fixture.settle();
    model.showBottomDrawer = false;
    // The drawer is closed and on another tab, so the checks show that staging opens it on the
    // shelf.
    model.bottomDrawerTab = BottomDrawerTab::terminal;
    model.pane(0).selectAll();
    QTest::mouseClick(fixture.drawer->shelfContent()->stageButton(), Qt::LeftButton);
    EXPECT_TRUE(*model.showBottomDrawer);
    EXPECT_EQ(*model.bottomDrawerTab, BottomDrawerTab::shelf);
    EXPECT_EQ(*model.toastMessage, "Added 1 item(s) to Shelf");
    EXPECT_EQ(fixture.drawer->content()->currentWidget(), fixture.drawer->shelfContent());
    ASSERT_EQ(fixture.drawer->shelfContent()->cards().size(), 1u);
    EXPECT_EQ(fixture.drawer->shelfContent()->cards()[0]->nameLabel()->text(), "report.pdf");
    // The card shows the item's name and the name of its parent folder.
    EXPECT_EQ(fixture.drawer->shelfContent()->cards()[0]->folderLabel()->text(), "work");
}

TEST(DrawerShelf, StageSelectedWithOnlyArchiveEntriesAddsNothing)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    fixture.studio.dir.makeFile("source/docs/a.txt", "a");
    const std::string zip = fixture.studio.dir / "home/work/docs.zip";
    // Builds a real zip of source/docs with the zip tool, so the archive holds a docs entry.
    ASSERT_TRUE(vexo::viewmodel::test::runTool({"zip", "-r", zip, "docs"}, fixture.studio.dir / "source"));
    // Browses inside the archive, where the entries are not local files.
    model.pane(0).navigate(VirtualLocation::archive(zip, "docs"), true);
    fixture.settle();
    model.pane(0).selectAll();
    ASSERT_FALSE(model.pane(0).selectedEntries().empty());
    QTest::mouseClick(fixture.drawer->shelfContent()->stageButton(), Qt::LeftButton);
    fixture.settle();
    EXPECT_TRUE(model.shelfURLs->empty());
    EXPECT_FALSE(*model.showBottomDrawer);
    // Nothing is staged from the archive: the drawer stays closed and no toast appears.
    EXPECT_FALSE(model.toastMessage->has_value());
}

TEST(DrawerShelf, CopyOrMoveAfterEveryItemWasDeletedEmptiesTheShelfAndStartsNothing)
{
    // Runs once for Copy Here and once for Move Here, each with a fresh fixture.
    for (const bool move : {false, true}) {
        DrawerFixture fixture;
        auto& model = fixture.model();
        const std::string target = fixture.studio.dir.makeFolder("home/target");
        fixture.studio.dir.makeFile("home/work/gone.txt", "x");
        model.addURLsToShelf({fixture.at("gone.txt")});
        ::unlink(fixture.at("gone.txt").c_str());
        // The target folder becomes the pane's location, the place that Copy Here and Move Here
        // act on.
        model.pane(0).navigate(VirtualLocation::local(target), true);
        fixture.settle();
        ShelfDrawerTab& shelf = *fixture.drawer->shelfContent();
        QTest::mouseClick(move ? static_cast<QWidget*>(shelf.moveButton()) : shelf.copyButton(), Qt::LeftButton);
        fixture.settle();
        EXPECT_TRUE(model.shelfURLs->empty()) << move;
        // The missing item leaves the shelf, and no transfer job starts.
        EXPECT_TRUE(model.transferJobs->empty()) << move;
        EXPECT_FALSE(shelf.emptyLabel()->isHidden()) << move;
        EXPECT_TRUE(shelf.cards().empty()) << move;
    }
}

TEST(DrawerShelf, EscapeOnTheConflictSheetOfAMoveHereKeepsTheShelf)
{
    TreskPersistedState state = vexo::viewmodel::test::StudioFixture::quietState();
    // With askOnConflict set, a name clash waits on the conflict sheet.
    state.settings.askOnConflict = true;
    DrawerFixture fixture(state);
    auto& model = fixture.model();
    const std::string target = fixture.studio.dir.makeFolder("home/target");
    fixture.studio.dir.makeFile("home/work/same.txt", "new");
    fixture.studio.dir.makeFile("home/work/free.txt", "free");
    // A same.txt with other content in the target makes the clash.
    fixture.studio.dir.makeFile("home/target/same.txt", "old");
    model.addURLsToShelf({fixture.at("same.txt"), fixture.at("free.txt")});
    model.pane(0).navigate(VirtualLocation::local(target), true);
    fixture.settle();
    // A real window is built so the conflict sheet has a host.
    vexo::app::MainTreskStudioView window(*fixture.modelSignals);
    window.resize(1200, 800);
    window.show();
    auto* drawer = window.drawerSlot()->findChild<vexo::app::TreskBottomDrawerView*>();
    ASSERT_NE(drawer, nullptr);
    ShelfDrawerTab& shelf = *drawer->shelfContent();
    const std::vector<std::string> staged{fixture.at("same.txt"), fixture.at("free.txt")};

    QTest::mouseClick(shelf.moveButton(), Qt::LeftButton);
    fixture.settle();
    QApplication::processEvents();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    EXPECT_EQ((*model.pendingConflictTransfer)->title, "Shelf → target");
    EXPECT_EQ(*model.shelfURLs, staged) << "nothing has moved while the sheet asks";
    QDialog* sheet = window.sheetHost()->dialog();
    ASSERT_NE(sheet, nullptr);
    // Escape dismisses the sheet, and the pending transfer is dropped with it.
    QTest::keyClick(sheet, Qt::Key_Escape);
    fixture.settle();
    QApplication::processEvents();
    EXPECT_FALSE(model.pendingConflictTransfer->has_value());
    EXPECT_EQ(*model.shelfURLs, staged) << "the transfer was dropped, the shelf keeps its items";
    EXPECT_EQ(shelf.cards().size(), 2u);
    EXPECT_EQ(fixture.studio.dir.readFile("home/target/same.txt"), "old");
    // Neither file moved: the target keeps its old same.txt, and free.txt is still in work.
    EXPECT_EQ(fixture.studio.dir.readFile("home/work/free.txt"), "free");

    // Replacing moves both; then both leave the shelf.
    QTest::mouseClick(shelf.moveButton(), Qt::LeftButton);
    fixture.settle();
    QApplication::processEvents();
    ASSERT_TRUE(model.pendingConflictTransfer->has_value());
    // Resolving with overwrite runs the move of both files.
    model.resolvePendingConflict(ConflictPolicy::overwrite, false);
    fixture.settle();
    QApplication::processEvents();
    EXPECT_EQ(fixture.studio.dir.readFile("home/target/same.txt"), "new");
    EXPECT_EQ(fixture.studio.dir.readFile("home/target/free.txt"), "free");
    EXPECT_TRUE(model.shelfURLs->empty());
    EXPECT_TRUE(shelf.cards().empty());
}

TEST(DrawerShelf, ADoubleClickOnARemoveButtonTakesOffOneItem)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    // Names of one width, so the second card's button comes to lie where the first one's was.
    fixture.studio.dir.makeFile("home/work/one-a.txt", "1");
    fixture.studio.dir.makeFile("home/work/one-b.txt", "2");
    model.addURLsToShelf({fixture.at("one-a.txt"), fixture.at("one-b.txt")});
    fixture.drawer->show();
    QApplication::processEvents();
    ShelfDrawerTab& shelf = *fixture.drawer->shelfContent();
    ASSERT_EQ(shelf.cards().size(), 2u);

    QAbstractButton* first = shelf.cards()[0]->removeButton();
    const QPoint centre = first->rect().center();
    // The pointer's position in drawer coordinates, used to check that the next card's button ends
    // up there.
    const QPoint pointer = first->mapTo(fixture.drawer.get(), centre);
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    // The first click alone removed one card.
    ASSERT_EQ(shelf.cards().size(), 1u);
    // The second click of the double click, 150 ms later, lands on the card that took the first one's place.
    QAbstractButton* underPointer = shelf.cards()[0]->removeButton();
    // The remaining card's button now lies exactly under the pointer.
    ASSERT_EQ(underPointer->mapTo(fixture.drawer.get(), centre), pointer);
    QTest::mouseDClick(underPointer, Qt::LeftButton, Qt::NoModifier, centre, 150);
    QTest::mouseRelease(underPointer, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    // The double click's second press left one-b on the shelf.
    EXPECT_EQ(*model.shelfURLs, std::vector<std::string>{fixture.at("one-b.txt")});

    // A click of its own, after the double-click time, takes it off.
    QTest::mouseClick(underPointer, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
    EXPECT_TRUE(model.shelfURLs->empty());
}

TEST(DrawerShelf, CardsShowFolderAndExtensionlessIconsOnceTheFlagsAreRead)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    const std::string folder = fixture.studio.dir.makeFolder("home/work/Photos");
    fixture.studio.dir.makeFile("home/work/Makefile", "all:");
    fixture.studio.dir.makeFile("home/work/notes.TXT", "n");
    // The items are a folder, a file with no extension, an upper-case extension, and a path that
    // does not exist.
    model.addURLsToShelf({folder, fixture.at("Makefile"), fixture.at("notes.TXT"), fixture.at("missing.zip")});
    ShelfDrawerTab& shelf = *fixture.drawer->shelfContent();
    ASSERT_EQ(shelf.cards().size(), 4u);
    // Whether each item is a folder is not known straight after adding it.
    EXPECT_FALSE(shelf.folderFlagsKnown());
    // Until the flags arrive every card shows its extension's file icon.
    EXPECT_EQ(shelf.cards()[0]->iconKey(), QString::fromStdString(folder)) << "a folder without extension";
    // Settling runs the work that reads the folder flags.
    fixture.settle();
    EXPECT_TRUE(shelf.folderFlagsKnown());
    // The folder gets the shared folder key, and the file with no extension keys on its own path.
    // The other two key on their extension in lower case, the missing zip included.
    const QStringList expected{"__folder__", QString::fromStdString(fixture.at("Makefile")), "ext:txt", "ext:zip"};
    for (std::size_t index = 0; index < 4; ++index) {
        EXPECT_EQ(shelf.cards()[index]->iconKey(), expected[static_cast<int>(index)]) << index;
        // Every card has an icon, including the card for the missing file.
        EXPECT_FALSE(shelf.cards()[index]->iconLabel()->pixmap().isNull()) << index;
    }
    // The shelf reads the flag on a lane; the test asks it directly.
    const vexo::VexoMainThreadMark asTheTest(false);
    // A path that does not exist gives no flag at all, not false.
    EXPECT_EQ(ShelfDrawerTab::readFolderFlag(fixture.at("missing.zip")), std::nullopt);
    EXPECT_EQ(ShelfDrawerTab::readFolderFlag(folder), std::optional(true));

    // Remove and clear go through the model and are saved.
    QTest::mouseClick(shelf.cards()[1]->removeButton(), Qt::LeftButton);
    // Remove goes through the model, which drops the item from its list.
    EXPECT_EQ(model.shelfURLs->size(), 3u);
    EXPECT_EQ(shelf.cards().size(), 3u);
    QTest::mouseClick(shelf.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(model.shelfURLs->empty());
    fixture.studio.lanes->flush();
    fixture.settle();
    // Flushes the lanes, settles, and waits for the model's pending writes, so the state read back
    // is the saved one.
    model.waitForPendingWrites();
    const auto saved = fixture.studio.readState();
    ASSERT_TRUE(saved);
    // The cleared shelf is saved empty.
    EXPECT_TRUE(saved->shelfPaths.empty());
}
