// The drawer's look: each tab in English and Turkish against its golden, pixel probes of the selected tab's
// fill, and a contact sheet of the tab bar with each tab selected.
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Views/Drawer/DrawerTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"
#include "VexoTreskApp/Views/Drawer/TerminalDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/TransferJobRow.h"
#include "VexoTreskApp/Views/Drawer/TransfersDrawerTab.h"

namespace {

using vexo::app::test::DrawerFixture;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderDrawerPart;
using vexo::app::test::setDrawerLanguage;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;
using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::TerminalLogLine;

// The five tabs in the order both loops walk them; in the contact sheet this order gives the first
// five bars, top to bottom, and each tab here must have a button the drawer can return.
constexpr std::array<BottomDrawerTab, 5> kPictureTabs{BottomDrawerTab::shelf, BottomDrawerTab::terminal,
                                                      BottomDrawerTab::transfers, BottomDrawerTab::duplicates,
                                                      BottomDrawerTab::diskUsage};

// The helper takes completed before total, but the snapshot is built with the totals first (items,
// then bytes), so the argument order differs between the two. The kind is always copy and the date
// is fixed at Unix second zero, so the rendered rows do not depend on when the test runs.
TransferJobSnapshot pictureJob(const std::string& id, const std::string& title, TransferJobStatus status,
                               std::int64_t completedItems, std::int64_t totalItems, std::int64_t completedBytes,
                               std::int64_t totalBytes, double rate, bool clone)
{
    return TransferJobSnapshot(id, TransferJobKind::copy, title, totalItems, completedItems, totalBytes,
                               completedBytes, "", rate, clone, std::move(status), vexo::Date::fromUnixSeconds(0));
}

std::vector<TransferJobSnapshot> pictureJobs()
{
    // One job for each status: running (3 of 10 items, 1,500,000 of 4,000,000 bytes, rate 800,000,
    // clone set), completed (4 of 4), cancelled (1 of 5) and failed with its message. Fixed IDs
    // keep every run's rows identical for the golden.
    return {
        pictureJob("00000000-0000-4000-8000-000000000001", "Copy 10 → Backup", TransferJobStatus::running(), 3, 10,
                   1500000, 4000000, 800000, true),
        pictureJob("00000000-0000-4000-8000-000000000002", "Shelf → Documents", TransferJobStatus::completed(), 4, 4,
                   2048, 2048, 0, false),
        pictureJob("00000000-0000-4000-8000-000000000003", "Copy Shelf → Music", TransferJobStatus::cancelled(), 1, 5,
                   0, 0, 0, false),
        pictureJob("00000000-0000-4000-8000-000000000004", "Move 2 → Archive",
                   TransferJobStatus::failed("a.txt: Permission denied"), 1, 2, 0, 0, 0, false),
    };
}

std::vector<TerminalLogLine> pictureHistory(const std::string& home)
{
    // Three entries at the home folder: multi-line output, output that looks like markup (it must
    // be drawn as literal text), and a failing command with exit code 1.
    return {
        TerminalLogLine{"00000000-0000-4000-8000-0000000000A1", "ls", home, "Desktop\nDocuments\nDownloads", 0,
                        vexo::Date::fromUnixSeconds(0)},
        TerminalLogLine{"00000000-0000-4000-8000-0000000000A2", "printf '<b>bold?</b>'", home, "<b>bold?</b>", 0,
                        vexo::Date::fromUnixSeconds(0)},
        TerminalLogLine{"00000000-0000-4000-8000-0000000000A3", "cat missing", home,
                        "cat: missing: No such file or directory", 1, vexo::Date::fromUnixSeconds(0)},
    };
}

// The whole drawer at a fixed size, on one tab.
QImage drawerPicture(DrawerFixture& fixture, BottomDrawerTab tab)
{
    // The tab is set before the size is taken, so the height comes from the size hint of the
    // drawer showing that tab. The width is pinned at 900 so every golden is compared at the same
    // width.
    fixture.model().bottomDrawerTab = tab;
    fixture.drawer->resize(900, fixture.drawer->sizeHint().height());
    return renderDrawerPart(*fixture.drawer);
}

} // namespace

TEST(DrawerPictures, EachTabInBothLanguagesMatchesItsGolden)
{
    DrawerFixture fixture;
    auto& model = fixture.model();
    for (const char* name : {"Makefile", "notes.txt"}) {
        fixture.studio.dir.makeFile(std::string("home/work/") + name, "x");
    }
    const std::string folder = fixture.studio.dir.makeFolder("home/work/Photos");

    // Each language produces six pictures, empty then filled for shelf, transfers and terminal,
    // and the suffix keeps the English and Turkish goldens apart.
    for (const auto& [language, suffix] :
         {std::pair{VexoLanguage::en, QStringLiteral("en")}, std::pair{VexoLanguage::tr, QStringLiteral("tr")}}) {
        setDrawerLanguage(model, language);
        // The second pass starts with the model the first pass filled, so these three resets are
        // what make its "empty" pictures actually empty.
        model.shelfURLs = std::vector<std::string>();
        model.transferJobs = std::vector<TransferJobSnapshot>();
        model.terminalHistory = std::vector<TerminalLogLine>();
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::shelf), "drawer-shelf-empty-" + suffix));
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::transfers),
                                        "drawer-transfers-empty-" + suffix));
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::terminal),
                                        "drawer-terminal-empty-" + suffix));

        // The folder and the two files made above go onto the shelf. Jobs and history are set only
        // after settle returns.
        model.addURLsToShelf({folder, fixture.at("Makefile"), fixture.at("notes.txt")});
        fixture.settle();
        model.transferJobs = pictureJobs();
        model.terminalHistory = pictureHistory(fixture.studio.home);
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::shelf), "drawer-shelf-" + suffix));
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::transfers),
                                        "drawer-transfers-" + suffix));
        EXPECT_TRUE(matchesWindowGolden(drawerPicture(fixture, BottomDrawerTab::terminal), "drawer-terminal-" + suffix));
    }
}

TEST(DrawerPictures, OnlyTheSelectedTabSitsOnTheAccentFill)
{
    DrawerFixture fixture;
    QImage sheet;
    std::vector<QImage> bars;
    for (BottomDrawerTab selected : kPictureTabs) {
        fixture.model().bottomDrawerTab = selected;
        // The whole drawer is rendered once before the tab bar is captured alone, so the bar and
        // the button positions probed below come from a drawer laid out for this selection.
        renderDrawerPart(*fixture.drawer);
        const QImage bar = vexo::app::test::renderWindowPart(*fixture.drawer->tabBar());
        for (BottomDrawerTab tab : kPictureTabs) {
            const auto* button = fixture.drawer->tabButton(tab);
            // Just inside the left padding, clear of the symbol, at the middle height.
            const QPoint probe = button->mapTo(fixture.drawer->tabBar(), QPoint(3, button->height() / 2));
            // The bar's own fill is black at 0.28 over the test ground. A selected tab adds the
            // accent at 0.24 over that, and the tolerance of 2 per channel absorbs rounding in the
            // blend.
            const QColor barGround = windowColorOver(windowTestGround(), QColor(0, 0, 0), 0.28);
            const QColor expected = tab == selected
                ? windowColorOver(barGround, vexo::app::TreskVisualStyle::accent(), 0.24)
                : barGround;
            const QColor seen = bar.pixelColor(probe);
            EXPECT_NEAR(seen.red(), expected.red(), 2) << static_cast<int>(tab) << " " << static_cast<int>(selected);
            EXPECT_NEAR(seen.green(), expected.green(), 2) << static_cast<int>(tab);
            EXPECT_NEAR(seen.blue(), expected.blue(), 2) << static_cast<int>(tab);
            // The button's own selected flag must agree with the fill: exactly one button per pass
            // is selected.
            EXPECT_EQ(button->isSelected(), tab == selected);
        }
        bars.push_back(bar);
    }
    // A sixth bar, in Turkish with transfers selected, joins the five English ones on the contact
    // sheet.
    setDrawerLanguage(fixture.model(), VexoLanguage::tr);
    fixture.model().bottomDrawerTab = BottomDrawerTab::transfers;
    renderDrawerPart(*fixture.drawer);
    bars.push_back(vexo::app::test::renderWindowPart(*fixture.drawer->tabBar()));

    // The contact sheet: one bar per state, top to bottom.
    QImage contact(bars.front().width(), static_cast<int>(bars.size()) * bars.front().height(),
                   QImage::Format_ARGB32_Premultiplied);
    contact.fill(windowTestGround());
    QPainter painter(&contact);
    for (std::size_t index = 0; index < bars.size(); ++index) {
        painter.drawImage(0, static_cast<int>(index) * bars.front().height(), bars[index]);
    }
    painter.end();
    // The sheet is kept under the same name as the golden it is then compared with.
    keepWindowPicture(contact, QStringLiteral("drawer-tab-bar-states"));
    EXPECT_TRUE(matchesWindowGolden(contact, QStringLiteral("drawer-tab-bar-states")));
}
