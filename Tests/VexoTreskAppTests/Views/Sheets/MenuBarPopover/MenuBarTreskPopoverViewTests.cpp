// The tray popover's content over a real model on the manual executor and lanes with its state file under the
// test's home: the first six favourites, the layout buttons, the comparison of two panes, a favourite's jump
// into the recent folders, the footer's counts, the texts in Turkish, and its look in English and Turkish.
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Controllers/MenuBarTreskController.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarFavoriteRow.h"
#include "VexoTreskApp/Views/Sheets/MenuBarPopover/MenuBarTreskPopoverView.h"

namespace {

using vexo::app::MenuBarTreskPopoverView;
using vexo::viewmodel::Lane;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;

struct PopoverFixture {
    StudioFixture studio;
    // Counts openStudioRequested from every popover made by makePopover.
    int opened = 0;

    PopoverFixture()
    {
        TreskPersistedState state = StudioFixture::quietState();
        // English is set explicitly, so every test starts from the English texts.
        state.settings.language = VexoLanguage::en;
        studio.start(state);
        studio.settle();
        // The writes queued at startup finish here, so later counts of pending writes and reads of
        // the saved state see only what the test itself caused.
        model().waitForPendingWrites();
    }
    TreskStudioViewModel& model() { return *studio.model; }
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    // Declared after studio, so it is destroyed before the model it bridges.
    vexo::app::test::ModelBridge bridge;
    // At the size the tray's popup gives it.
    std::unique_ptr<MenuBarTreskPopoverView> makePopover()
    {
        auto popover = std::make_unique<MenuBarTreskPopoverView>(modelSignals());
        // Connected before show, so a click on any popover this fixture makes is counted.
        QObject::connect(popover.get(), &MenuBarTreskPopoverView::openStudioRequested, [this] { ++opened; });
        // Sized with the controller's popup constants, so layout and rendering match the tray's
        // popup.
        popover->resize(vexo::app::MenuBarTreskController::kPopupWidth, vexo::app::MenuBarTreskController::kPopupHeight);
        popover->show();
        return popover;
    }
    // `count` favourites "Place 1" … on folders of the test's home.
    void favorites(int count, const std::string& symbol = "folder.fill")
    {
        std::vector<FavoritePlace> places;
        // Only the id's last digit varies (index % 10), so ids stay distinct for counts up to 10.
        // Index 10 gives 0 and index 11 would repeat index 1's.
        for (int index = 1; index <= count; ++index) {
            const std::string name = "Place " + std::to_string(index);
            places.emplace_back("00000000-0000-4000-8000-00000000000" + std::to_string(index % 10), name,
                                studio.dir.makeFolder("home/" + name), symbol);
        }
        // Replaces the whole list. A later call with a smaller count, as in the first test,
        // shrinks it.
        model().favorites = places;
    }
    TreskPersistedState saved()
    {
        // Waits for queued writes, so the state read back from disk includes the test's last
        // change.
        model().waitForPendingWrites();
        return *studio.readState();
    }
};

bool popoverLayoutIsActive(const MenuBarTreskPopoverView& popover, int index)
{
    // Reads isActive from the glass style of layout button index, where 0 is single and 3 is quad
    // in these tests.
    return std::get<VexoGlassButtonStyle>(popover.layoutButton(index)->buttonStyle()).isActive;
}

TEST(MenuBarTreskPopover, EightFavouritesShowTheFirstSixInOrder)
{
    PopoverFixture fixture;
    fixture.favorites(8);
    auto popover = fixture.makePopover();
    std::vector<QString> names;
    for (const vexo::app::MenuBarFavoriteRow* row : popover->favoriteRows()) {
        names.push_back(row->name());
        EXPECT_EQ(row->symbolName(), QStringLiteral("folder.fill"));
        EXPECT_TRUE(row->isVisibleTo(popover.get()));
    }
    // Eight favourites give six rows, the first six in the model's order.
    EXPECT_EQ(names, (std::vector<QString>{"Place 1", "Place 2", "Place 3", "Place 4", "Place 5", "Place 6"}));
    // The rows follow the model's list.
    fixture.favorites(2);
    EXPECT_EQ(popover->favoriteRows().size(), 2u);
}

TEST(MenuBarTreskPopover, InQuadTheFourthButtonIsActiveAndTheFirstSwitchesToASinglePane)
{
    PopoverFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    model.setLayoutMode(PaneLayoutMode::quad);
    fixture.studio.settle();
    auto popover = fixture.makePopover();
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(popoverLayoutIsActive(*popover, index), index == 3) << index;
    }
    // Nothing is waiting on the user-initiated lane before the click, so the count after it is
    // caused by the click alone.
    ASSERT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 0u);

    // One click changes the layout, queues one listing, stores single as the saved default and
    // asks for the studio window.
    QTest::mouseClick(popover->layoutButton(0), Qt::LeftButton);
    EXPECT_EQ(*model.layoutMode, PaneLayoutMode::single);
    EXPECT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 1u) << "the one shown pane lists again";
    EXPECT_EQ(fixture.saved().settings.defaultLayout, PaneLayoutMode::single);
    EXPECT_EQ(fixture.opened, 1);
    EXPECT_TRUE(popoverLayoutIsActive(*popover, 0));
    EXPECT_FALSE(popoverLayoutIsActive(*popover, 3));
}

TEST(MenuBarTreskPopover, DiffPanesShowsTwoPanesFromASingleOneAndKeepsQuad)
{
    struct Case {
        PaneLayoutMode from;
        PaneLayoutMode to;
    };
    // From single the diff shows two side-by-side panes. Quad already shows at least two and is
    // kept.
    for (const Case& check : {Case{PaneLayoutMode::single, PaneLayoutMode::dualHorizontal},
                              Case{PaneLayoutMode::quad, PaneLayoutMode::quad}}) {
        // Labels failures by the starting layout's numeric value.
        SCOPED_TRACE(static_cast<int>(check.from));
        PopoverFixture fixture;
        TreskStudioViewModel& model = fixture.model();
        model.setLayoutMode(check.from);
        fixture.studio.settle();
        auto popover = fixture.makePopover();
        EXPECT_EQ(popover->diffButton()->text(), QStringLiteral("Diff Panes"));
        QTest::mouseClick(popover->diffButton(), Qt::LeftButton);
        EXPECT_EQ(*model.layoutMode, check.to);
        EXPECT_TRUE(*model.showDirectoryDiffSheet);
        EXPECT_TRUE(*model.isComparingDiff);
        EXPECT_EQ(fixture.opened, 1);
    }
}

TEST(MenuBarTreskPopover, AFavouriteIsOpenedAndMovesToTheFrontOfTheRecentFolders)
{
    PopoverFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    fixture.favorites(3);
    const std::string target = fixture.studio.home + "/Place 2";
    model.recentFolderPaths = std::vector<std::string>{"/elsewhere/a", target, "/elsewhere/b"};
    // With pane 1 focused the favourite opens there, and pane 0 stays at home.
    model.focusPane(1);
    auto popover = fixture.makePopover();

    QTest::mouseClick(popover->favoriteRows()[1], Qt::LeftButton);
    EXPECT_EQ(model.pane(1).currentLocalDirectory(), std::optional<std::string>(target));
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), std::optional<std::string>(fixture.studio.home));
    // The opened folder moves from the middle to the front, and the others keep their order, in
    // memory and in the saved state.
    const std::vector<std::string> recent{target, "/elsewhere/a", "/elsewhere/b"};
    EXPECT_EQ(*model.recentFolderPaths, recent);
    EXPECT_EQ(fixture.saved().recentFolderPaths, recent);
    EXPECT_EQ(fixture.opened, 1);
}

// A row stands for its favourite, not for a place in the list: a list changed under the pointer (here by
// another window) never sends the click to the favourite that moved into the row's place.
TEST(MenuBarTreskPopover, AFavouriteRowOpensItsOwnFavouriteAfterTheListChanged)
{
    PopoverFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    fixture.favorites(3);
    auto popover = fixture.makePopover();
    // A pointer to the row now showing Place 2, kept across the list change.
    QAbstractButton* second = popover->favoriteRows()[1];
    std::vector<FavoritePlace> places = *model.favorites;
    places.erase(places.begin() + 1);
    model.favorites = places;

    // The kept row still stands for the removed Place 2. Its click neither navigates nor asks for
    // the studio.
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), std::optional<std::string>(fixture.studio.home))
        << "Place 3 took the row's place in the list, and stays unopened";
    EXPECT_EQ(fixture.opened, 0);

    // The row now at index 1 belongs to Place 3 and opens it in pane 0.
    QTest::mouseClick(popover->favoriteRows()[1], Qt::LeftButton);
    EXPECT_EQ(model.pane(0).currentLocalDirectory(), std::optional<std::string>(fixture.studio.home + "/Place 3"));
}

std::vector<MountedVolumeInfo> popoverVolumes(int count)
{
    // count volumes whose paths and names run /media/disk0, Disk 0 and onward, so the footer's
    // volume count equals count.
    std::vector<MountedVolumeInfo> volumes;
    for (int index = 0; index < count; ++index) {
        volumes.emplace_back("/media/disk" + std::to_string(index), "Disk " + std::to_string(index), true, false, false,
                             "ext4", 1000, 500);
    }
    return volumes;
}

TEST(MenuBarTreskPopover, TheFooterCountsAndTheTextsFollowTheLanguageButTheProductName)
{
    PopoverFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    model.shelfURLs = std::vector<std::string>{};
    model.mountedVolumes = popoverVolumes(3);
    auto popover = fixture.makePopover();
    EXPECT_EQ(popover->countsLabel()->text(), QStringLiteral("Shelf: 0 · Volumes: 3"));
    EXPECT_EQ(popover->openStudioButton()->text(), QStringLiteral("Open Studio"));
    EXPECT_EQ(popover->quickJumpCaption()->text(), QStringLiteral("QUICK JUMP"));

    // The existing popover updates its texts in place, without being rebuilt. Only the product
    // name stays as it is.
    vexo::app::test::setSheetLanguage(model, VexoLanguage::tr);
    EXPECT_EQ(popover->countsLabel()->text(), QStringLiteral("Raf: 0 · Diskler: 3"));
    EXPECT_EQ(popover->productName()->text(), QStringLiteral("VexoTresk"));
    EXPECT_EQ(popover->openStudioButton()->text(), QStringLiteral("Stüdyoyu Aç"));
    EXPECT_EQ(popover->quickJumpCaption()->text(), QStringLiteral("HIZLI ERİŞİM"));
    EXPECT_EQ(popover->diffButton()->text(), QStringLiteral("Klasör Diff"));

    // The counts follow the model live: two shelf items and twelve volumes.
    model.shelfURLs = std::vector<std::string>{"/tmp/one", "/tmp/two"};
    model.mountedVolumes = popoverVolumes(12);
    EXPECT_EQ(popover->countsLabel()->text(), QStringLiteral("Raf: 2 · Diskler: 12"));
}

TEST(MenuBarTreskPopover, WithoutFavouritesTheCaptionStandsAlone)
{
    PopoverFixture fixture;
    fixture.model().favorites = std::vector<FavoritePlace>{};
    auto popover = fixture.makePopover();
    EXPECT_TRUE(popover->favoriteRows().empty());
    EXPECT_TRUE(popover->quickJumpCaption()->isVisibleTo(popover.get()));
    QTest::mouseClick(popover->openStudioButton(), Qt::LeftButton);
    // The click sends openStudioRequested once and queues no write.
    EXPECT_EQ(fixture.opened, 1) << "Open Studio only opens the studio";
    EXPECT_EQ(fixture.studio.lanes->pendingWrites(), 0u);
}

// Pixels of the row's 14-point symbol frame that carry the accent's blue.
int popoverAccentPixelsInSymbolFrame(const QImage& image)
{
    int count = 0;
    // Only the columns of the symbol frame are scanned: kSymbolFrame pixels starting
    // kHorizontalPadding from the left, over the whole height.
    const int left = vexo::app::MenuBarFavoriteRow::kHorizontalPadding;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < left + vexo::app::MenuBarFavoriteRow::kSymbolFrame; ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A pixel counts when blue exceeds red by more than 80 and green is over 120. For
            // example (40, 140, 255) counts, while (200, 200, 255) does not, since 255 is not
            // above 280.
            count += pixel.blue() > pixel.red() + 80 && pixel.green() > 120 ? 1 : 0;
        }
    }
    return count;
}

TEST(MenuBarTreskPopover, AFavouritesSymbolIsItsOwnAndAnUnknownNameDrawsNothing)
{
    struct Case {
        const char* symbol;
        bool drawn;
    };
    for (const Case& check : {Case{"house.fill", true}, Case{"hammer.fill", true}, Case{"no.such.symbol", false},
                              Case{"", false}}) {
        SCOPED_TRACE(check.symbol);
        // A name written as markup checks that the row shows and names it as literal text.
        vexo::app::MenuBarFavoriteRow row(QStringLiteral("<b>Plain</b>"), QString::fromUtf8(check.symbol));
        row.resize(300, row.sizeHint().height());
        const QImage image = vexo::app::test::renderWindowPart(row);
        // More than 10 accent pixels counts as a drawn symbol. Unknown and empty names must stay
        // at or below that.
        EXPECT_EQ(popoverAccentPixelsInSymbolFrame(image) > 10, check.drawn);
        EXPECT_EQ(row.accessibleName(), QStringLiteral("<b>Plain</b>")) << "names are never markup";
    }
}

TEST(MenuBarTreskPopover, LooksInEnglishAndTurkish)
{
    PopoverFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    fixture.favorites(5);
    std::vector<FavoritePlace> places = *model.favorites;
    // The rows vary: a known symbol, a name too long for the row, and a symbol with no drawing.
    places[0].setSymbolName("house.fill");
    places[1].setName("A favourite with a name far too long to fit the popover's row");
    places[2].setSymbolName("no.such.symbol");
    model.favorites = places;
    model.mountedVolumes = popoverVolumes(3);
    model.setLayoutMode(PaneLayoutMode::quad);
    fixture.studio.settle();
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(model, language);
        // A new popover is made after each language switch and rendered for that language's golden
        // picture.
        auto popover = fixture.makePopover();
        const QImage image = vexo::app::test::renderSheet(*popover);
        const QString name =
            language == VexoLanguage::en ? QStringLiteral("tray-popover-en") : QStringLiteral("tray-popover-tr");
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}

} // namespace
