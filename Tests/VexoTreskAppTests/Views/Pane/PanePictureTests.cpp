// Pictures of the pane's lower parts for a person and the goldens: the search bar running and in its two
// summary colours, lit and unlit chips, the type strip with both pills, both empty states, the footer on
// This PC, with a selection and in the grid, and the navigation button enabled and disabled; with pixel
// probes where the colours must be exact, and one contact sheet of them all.
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"
#include "VexoTreskApp/Views/Pane/Address/PaneNavIconButton.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneViewPresetButton.h"
#include "VexoTreskApp/Views/Pane/Search/QuickTypeFilterStrip.h"

namespace {

using vexo::app::PaneEmptyStateView;
using vexo::app::PaneNavIconButton;
using vexo::app::PaneSearchControlBar;
using vexo::app::PaneStatusFooter;
using vexo::app::QuickTypeFilterStrip;
using vexo::app::test::PaneTestTree;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;
using vexo::app::test::windowColorOver;
using vexo::app::test::windowTestGround;

constexpr int kPanePictureWidth = 600;

QImage panePicture(QWidget& widget, int width, int height = 0)
{
    // Changed texts ask their parents for a new layout through posted events, one level at a time, and
    // only a shown widget answers them, as on screen.
    widget.show();
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        widget.resize(width, height > 0 ? height : widget.sizeHint().height());
    }
    QCoreApplication::processEvents();
    return renderWindowPart(widget);
}

// Where the picture of each state goes on the contact sheet.
std::vector<vexo::test::SheetCell>& paneSheet()
{
    static std::vector<vexo::test::SheetCell> cells;
    return cells;
}

void keepPanePicture(const QImage& image, const QString& name, bool golden = true)
{
    keepWindowPicture(image, name);
    paneSheet().push_back({image, name});
    if (golden) {
        EXPECT_TRUE(matchesWindowGolden(image, name));
    }
}

void paneSelectByName(vexo::viewmodel::TreskPaneState& pane, const std::string& name)
{
    for (const FileEntry& entry : pane.visibleEntries()) {
        if (entry.name() == name) {
            pane.selectOnly(entry.id());
        }
    }
}

TEST(PanePictures, SearchBarRunningAndInItsSummaryColours)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    PaneSearchControlBar bar(*tree.modelSignals, 0);

    pane.updateFilter("needle");
    const QImage running = panePicture(bar, kPanePictureWidth);
    keepPanePicture(running, QStringLiteral("pane-search-bar-running"));
    // The lit Subfolders chip: the accent at 0.32 over the bar's own tint; an unlit one: white at 0.06.
    const QColor barGround = windowColorOver(windowTestGround(), vexo::app::TreskVisualStyle::accent(), 0.08);
    const QRect lit = bar.scopeChip(PaneSearchControlBar::Scope::subfolders)->geometry();
    EXPECT_TRUE(vexo::test::pixelNear(running, QPoint(lit.left() + 4, lit.center().y()),
                                      windowColorOver(barGround, vexo::app::TreskVisualStyle::accent(), 0.32)));
    const QRect unlit = bar.scopeChip(PaneSearchControlBar::Scope::contents)->geometry();
    EXPECT_TRUE(vexo::test::pixelNear(running, QPoint(unlit.left() + 4, unlit.center().y()),
                                      windowColorOver(barGround, Qt::white, 0.06)));
    EXPECT_TRUE(vexo::test::pixelNear(running, QPoint(2, 2), barGround));
    tree.finishSearch();

    // The success colour: a plain filter of the folder; hidden files lit by the setting.
    pane.updateSearchSubfolders(false);
    pane.updateFilter("notes");
    tree.model->settings.modify([](TreskSettings& settings) { settings.showHiddenFiles = true; });
    keepPanePicture(panePicture(bar, kPanePictureWidth), QStringLiteral("pane-search-bar-success"));

    // The warning colour: a search stopped before it scanned anything.
    pane.updateSearchSubfolders(true);
    tree.executor->advance(std::chrono::milliseconds(300));
    bar.stopButton()->click();
    tree.settle();
    ASSERT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("⚠ Stopped")));
    keepPanePicture(panePicture(bar, kPanePictureWidth), QStringLiteral("pane-search-bar-stopped"),
                    !pane.searchDurationSeconds().has_value());

    // In an archive or a smart group: no chips.
    tree.open(0, VirtualLocation::smartGroup(SmartGroupKind::downloads));
    pane.updateFilter("zzz");
    tree.settle();
    keepPanePicture(panePicture(bar, kPanePictureWidth), QStringLiteral("pane-search-bar-no-chips"));
}

TEST(PanePictures, StripWithBothPills)
{
    PaneTestTree tree;
    tree.open(0, tree.projects);
    auto& pane = tree.model->pane(0);
    QuickTypeFilterStrip strip(*tree.modelSignals, 0);
    pane.modifyTabs([&](auto& tabs) {
        tabs[pane.activeTabIndex()].tagFilter = FinderTagColor::green;
        tabs[pane.activeTabIndex()].quickTypeFilter = QuickTypeFilter::documents;
    });
    pane.updateFilter("needle");
    tree.finishSearch();
    const QImage image = panePicture(strip, 760);
    keepPanePicture(image, QStringLiteral("pane-type-strip-pills"));
    const QColor stripGround = windowColorOver(windowTestGround(), Qt::black, 0.14);
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(2, 2), stripGround));
    const QRect docs = strip.chip(QuickTypeFilter::documents)->geometry();
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(docs.left() + 5, docs.center().y()),
                                      windowColorOver(stripGround, vexo::app::TreskVisualStyle::accent(), 0.28), 4));
}

TEST(PanePictures, BothEmptyStates)
{
    PaneTestTree tree;
    tree.open(0, tree.empty);
    PaneEmptyStateView view(*tree.modelSignals, 0);
    keepPanePicture(panePicture(view, kPanePictureWidth, 220), QStringLiteral("pane-empty-folder"));

    auto& pane = tree.model->pane(0);
    tree.open(0, tree.projects);
    pane.updateSearchSubfolders(false);
    pane.updateFilter("zzz-nothing");
    tree.settle();
    keepPanePicture(panePicture(view, kPanePictureWidth, 220), QStringLiteral("pane-empty-search"));
}

TEST(PanePictures, FooterOnThisPCWithASelectionAndInTheGrid)
{
    PaneTestTree tree;
    tree.model->mountedVolumes = std::vector<MountedVolumeInfo>{
        MountedVolumeInfo("/", "File System", false, true, false, "ext4", 100, 50),
        MountedVolumeInfo("/media/alice/STICK", "STICK", true, false, false, "vfat", 10, 5)};
    // The active pane shows no local folder, so no footer shows the machine's free space.
    tree.open(1, VirtualLocation::smartGroup(SmartGroupKind::recentToday));
    tree.model->focusPane(1);

    tree.open(0, VirtualLocation::thisPC());
    tree.model->pane(0).setViewMode(ViewDisplayMode::list);
    PaneStatusFooter footer(*tree.modelSignals, 0);
    keepPanePicture(panePicture(footer, kPanePictureWidth), QStringLiteral("pane-footer-this-pc"));

    tree.open(0, tree.projects);
    paneSelectByName(tree.model->pane(0), "notes.txt");
    const QImage selection = panePicture(footer, kPanePictureWidth);
    keepPanePicture(selection, QStringLiteral("pane-footer-selection"));
    const QColor footerGround = windowColorOver(windowTestGround(), Qt::black, 0.22);
    EXPECT_TRUE(vexo::test::pixelNear(selection, QPoint(2, 2), footerGround));
    // The lit details preset: the accent at 0.22 in its corner.
    const QRect details = footer.presetButton(0)->geometry();
    EXPECT_TRUE(vexo::test::pixelNear(selection, details.topLeft() + QPoint(3, details.height() / 2),
                                      windowColorOver(footerGround, vexo::app::TreskVisualStyle::accent(), 0.22)));

    tree.model->pane(0).setViewMode(ViewDisplayMode::grid);
    keepPanePicture(panePicture(footer, kPanePictureWidth), QStringLiteral("pane-footer-grid"));
}

TEST(PanePictures, NavigationButtonEnabledAndDisabled)
{
    QWidget holder;
    auto* enabled = new PaneNavIconButton(QStringLiteral("chevron.left"), true, QStringLiteral("Back"), &holder);
    int clicks = 0;
    auto* disabled = new PaneNavIconButton(QStringLiteral("arrow.up"), false, QStringLiteral("Up"), &holder);
    QObject::connect(disabled, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    enabled->move(4, 4);
    disabled->move(32, 4);
    holder.resize(60, 32);
    const QImage image = renderWindowPart(holder);
    keepPanePicture(image, QStringLiteral("pane-nav-buttons"));
    const QColor square = windowColorOver(windowTestGround(), VexoGlassTokens::surface1());
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(6, 16), square));
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(34, 16), square));
    EXPECT_EQ(enabled->toolTip(), QStringLiteral("Back"));

    disabled->click();
    EXPECT_EQ(clicks, 0);
    QColor dimmed = VexoGlassTokens::textMuted();
    dimmed.setAlphaF(dimmed.alphaF() * 0.42f);
    EXPECT_EQ(disabled->symbolColor(), dimmed);
    EXPECT_EQ(enabled->symbolColor(), VexoGlassTokens::textPrimary());
}

TEST(PanePictures, EverySymbolThePaneNamesHasADrawing)
{
    const char* names[] = {"folder.badge.questionmark", "eye", "doc.text.magnifyingglass", "square.grid.2x2",
                           "folder.fill", "photo", "doc.text", "chevron.left.forwardslash.chevron.right",
                           "play.rectangle", "archivebox", "magnifyingglass", "folder", "house.fill", "hourglass",
                           "chart.bar.xaxis", "arrow.up.bin", "list.bullet.rectangle", "square.grid.3x3",
                           "rectangle.split.3x1", "archivebox.fill", "clock.arrow.circlepath",
                           "externaldrive.badge.exclamationmark", "camera.viewfinder", "arrow.down.circle",
                           "desktopcomputer", "chevron.left", "chevron.right", "arrow.up", "arrow.clockwise"};
    for (const char* name : names) {
        const QImage image = VexoSymbols::image(QString::fromLatin1(name), 16, Qt::white);
        ASSERT_FALSE(image.isNull()) << name;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 3) << name;
    }
}

// Last in the file: the sheet of every picture above, for a person to look at.
TEST(PanePictures, ZContactSheet)
{
    if (paneSheet().empty()) {
        GTEST_SKIP() << "run with the other picture tests";
    }
    const QImage sheet = vexo::test::contactSheet(paneSheet(), 2, windowTestGround(), Qt::white, 780, 18);
    keepWindowPicture(sheet, QStringLiteral("pane-contact-sheet"));
}

} // namespace
