// The window header: its look in each layout with the undo stacks and the clipboard empty and filled, and
// how its buttons follow and change the model.
#include <QKeySequence>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"
#include "VexoTreskApp/Views/Window/TreskHeaderIconButton.h"

namespace {

using vexo::app::TreskHeaderBarView;
using vexo::app::TreskHeaderIconButton;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::StudioProperty;

// Builds a TreskHeaderBarView on the test model's signal bridge at 1000×52, changes the model
// directly, and then checks which buttons show, whether they are enabled or active, their tooltips
// and their rendered pixels. Clicks go through each button's click(), so the tests check both that
// a button writes to the model and that the header follows the signals the model sends back.
// fillStacks puts one action on each of undo and redo and a three-item cut on the clipboard, and
// visibleToolButtons counts how many of the five tool buttons the header would show. Pixel checks
// read the point (2, 13) of a rendered button tile, where its fill is expected.
class HeaderBarTest : public ::testing::Test {
protected:
    HeaderBarTest()
    {
        header.resize(1000, 52);
        // Polishing applies the style without showing the header, so rendering and size checks see
        // the final look.
        header.ensurePolished();
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return fixture.model(); }

    // Undo and redo each hold an action and three items are cut.
    void fillStacks()
    {
        model().undoStack = {UndoableFileAction::created({"/tmp/header-a"})};
        model().redoStack = {UndoableFileAction::created({"/tmp/header-b"})};
        model().clipboardState = FileClipboardState{ClipboardMode::cut, {"/tmp/a", "/tmp/b", "/tmp/c"}, {}};
    }

    int visibleToolButtons() const
    {
        // isVisibleTo(&header) is used because the header is never shown; isVisible() would be
        // false for every button.
        int count = 0;
        for (TreskHeaderIconButton* button :
             {header.quickJumpButton(), header.thisPCButton(), header.undoButton(), header.redoButton(),
              header.swapButton()}) {
            count += button->isVisibleTo(&header) ? 1 : 0;
        }
        return count;
    }

    // Declaration order puts the model first, then the bridge, then the header that reads from
    // both.
    AppTestModel fixture;
    TreskModelSignals modelSignals{fixture.model()};
    TreskHeaderBarView header{modelSignals};
};

TEST_F(HeaderBarTest, GoldensOfEachLayoutWithStacksEmptyAndFilled)
{
    std::vector<vexo::test::SheetCell> cells;
    // The empty pass runs first; fillStacks is never undone, so every mode in the second pass is
    // rendered filled.
    for (const bool filled : {false, true}) {
        if (filled) {
            fillStacks();
        }
        // allCases visits every layout mode, so a new mode gets its own golden image.
        for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
            model().setLayoutMode(mode);
            // The name joins the mode's raw value with "filled" or "empty", one golden per
            // combination.
            const QString name = QStringLiteral("header-%1-%2")
                                     .arg(QString::fromStdString(rawValue(mode)),
                                          filled ? QStringLiteral("filled") : QStringLiteral("empty"));
            const QImage image = vexo::app::test::renderWindowPart(header);
            EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
            // Doubling the image with FastTransformation enlarges it by whole pixels, so the
            // contact sheet shows single pixels without blending.
            cells.push_back({image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation), name});
        }
    }
    vexo::app::test::keepWindowPicture(
        vexo::test::contactSheet(cells, 1, vexo::app::test::windowTestGround(), Qt::white, 2000, 20),
        QStringLiteral("header-sheet"));
}

TEST_F(HeaderBarTest, SwapPanesIsAbsentInTheSinglePaneLayout)
{
    // In the single layout the swap button is hidden and 4 of the 5 tool buttons remain.
    model().setLayoutMode(PaneLayoutMode::single);
    EXPECT_TRUE(header.swapButton()->isHidden());
    EXPECT_EQ(visibleToolButtons(), 4);
    for (const PaneLayoutMode mode : {PaneLayoutMode::dualHorizontal, PaneLayoutMode::dualVertical,
                                      PaneLayoutMode::quad}) {
        model().setLayoutMode(mode);
        // Every layout with more than one pane shows the swap button and all 5 tool buttons; the
        // mode's raw value is printed on failure.
        EXPECT_FALSE(header.swapButton()->isHidden()) << rawValue(mode);
        EXPECT_EQ(visibleToolButtons(), 5);
    }
}

TEST_F(HeaderBarTest, UndoAndRedoAreDisabledAndFadedWhileTheirStacksAreEmpty)
{
    TreskHeaderIconButton* undo = header.undoButton();
    TreskHeaderIconButton* redo = header.redoButton();
    // A freshly built model has nothing to undo or redo, so both buttons start disabled.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // The tile's fill at 45 % of its own opacity.
    const QImage faded = vexo::test::renderWidget(*undo);
    EXPECT_TRUE(vexo::test::alphaNear(faded, QPoint(2, 13), VexoGlassTokens::surface1().alphaF() * 0.45, 0.01));

    // Pushing onto the undo stack enables undo only; redo follows its own stack.
    model().pushUndo(UndoableFileAction::created({"/tmp/header-undo"}));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // Enabled, the tile's fill is back to the full surface alpha at the same point.
    const QImage opaque = vexo::test::renderWidget(*undo);
    EXPECT_TRUE(vexo::test::alphaNear(opaque, QPoint(2, 13), VexoGlassTokens::surface1().alphaF(), 0.01));

    // Assigning a stack directly also updates the buttons, not only pushUndo.
    model().redoStack = {UndoableFileAction::created({"/tmp/header-redo"})};
    EXPECT_TRUE(redo->isEnabled());
    model().undoStack = {};
    EXPECT_FALSE(undo->isEnabled());
}

TEST_F(HeaderBarTest, TheClipboardPillShowsWhatIsCutOrCopied)
{
    vexo::app::TreskStatusPill* pill = header.clipboardPill();
    EXPECT_TRUE(pill->isHidden());
    model().clipboardState = FileClipboardState{ClipboardMode::cut, {"/tmp/a", "/tmp/b", "/tmp/c"}, {}};
    EXPECT_FALSE(pill->isHidden());
    // The pill reads the mode in capitals followed by the item count, three items here.
    EXPECT_EQ(pill->text(), QStringLiteral("CUT 3"));
    // A cut is coloured with the warning colour and a copy with the accent colour, and neither
    // carries a symbol.
    EXPECT_EQ(pill->color(), vexo::app::TreskVisualStyle::warning());
    EXPECT_FALSE(pill->symbol().has_value());
    model().clipboardState = FileClipboardState{ClipboardMode::copy, {"/tmp/a"}, {}};
    EXPECT_EQ(pill->text(), QStringLiteral("COPY 1"));
    EXPECT_EQ(pill->color(), vexo::app::TreskVisualStyle::accent());
    // No clipboard state hides the pill again.
    model().clipboardState = std::nullopt;
    EXPECT_TRUE(pill->isHidden());
}

TEST_F(HeaderBarTest, DrawerTogglesOpenSwitchAndClose)
{
    // Each row gives the drawer's state before the click, the button clicked and the state
    // expected after it; rows repeat the first two rules for the terminal button after the
    // shelf's.
    const struct {
        bool drawerShown;
        BottomDrawerTab tab;
        TreskHeaderIconButton* (TreskHeaderBarView::*button)() const;
        bool expectShown;
        BottomDrawerTab expectTab;
    } cases[] = {
        // Shelf while the terminal shows: stays open, switches to the shelf.
        {true, BottomDrawerTab::terminal, &TreskHeaderBarView::shelfButton, true, BottomDrawerTab::shelf},
        // Shelf while the shelf shows: closes.
        {true, BottomDrawerTab::shelf, &TreskHeaderBarView::shelfButton, false, BottomDrawerTab::shelf},
        // Shelf while closed: opens on the shelf.
        {false, BottomDrawerTab::transfers, &TreskHeaderBarView::shelfButton, true, BottomDrawerTab::shelf},
        {false, BottomDrawerTab::shelf, &TreskHeaderBarView::terminalButton, true, BottomDrawerTab::terminal},
        {true, BottomDrawerTab::terminal, &TreskHeaderBarView::terminalButton, false, BottomDrawerTab::terminal},
        {true, BottomDrawerTab::diskUsage, &TreskHeaderBarView::terminalButton, true, BottomDrawerTab::terminal},
    };
    // The remaining three rows apply the same rules to the terminal button: it opens from closed,
    // closes its own tab and switches away from another tab.
    for (const auto& c : cases) {
        // Each row sets both drawer fields itself, so rows do not depend on the state left by
        // earlier rows.
        model().showBottomDrawer = c.drawerShown;
        model().bottomDrawerTab = c.tab;
        (header.*c.button)()->click();
        EXPECT_EQ(*model().showBottomDrawer, c.expectShown) << rawValue(c.tab);
        EXPECT_EQ(*model().bottomDrawerTab, c.expectTab) << rawValue(c.tab);
        // At most one toggle is active: the one whose tab the drawer shows, and none while the
        // drawer is closed.
        EXPECT_EQ(header.shelfButton()->isActive(), c.expectShown && c.expectTab == BottomDrawerTab::shelf);
        EXPECT_EQ(header.terminalButton()->isActive(), c.expectShown && c.expectTab == BottomDrawerTab::terminal);
    }
}

TEST_F(HeaderBarTest, TheCurrentLayoutIsActiveAndClickingItStillSetsTheLayout)
{
    model().setLayoutMode(PaneLayoutMode::quad);
    for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
        // Only the layout button of the current mode is active.
        EXPECT_EQ(header.layoutButton(mode)->isActive(), mode == PaneLayoutMode::quad) << rawValue(mode);
    }
    // The model stores the layout in the settings on every call, the same layout included.
    int settingsNotices = 0;
    // The connection is tied to a local context so it is cut at the end of the test, before the
    // bridge is destroyed.
    QObject context;
    QObject::connect(&modelSignals, &TreskModelSignals::studioChanged, &context, [&](StudioProperty property) {
        settingsNotices += property == StudioProperty::settings ? 1 : 0;
    });
    header.layoutButton(PaneLayoutMode::quad)->click();
    // Clicking the already active layout still produces exactly one settings notice.
    EXPECT_EQ(settingsNotices, 1);
    EXPECT_EQ(*model().layoutMode, PaneLayoutMode::quad);
    header.layoutButton(PaneLayoutMode::dualVertical)->click();
    EXPECT_EQ(*model().layoutMode, PaneLayoutMode::dualVertical);
    // Switching layouts moves the active mark from the old button to the new one.
    EXPECT_TRUE(header.layoutButton(PaneLayoutMode::dualVertical)->isActive());
    EXPECT_FALSE(header.layoutButton(PaneLayoutMode::quad)->isActive());
}

TEST_F(HeaderBarTest, ThisPCIsActiveOnlyWhileTheActivePanesTabShowsIt)
{
    model().setLayoutMode(PaneLayoutMode::dualHorizontal);
    model().focusPane(0);
    // Pane 0 starts on a location other than This PC, so the button is inactive.
    EXPECT_FALSE(header.thisPCButton()->isActive());
    // Clicking This PC navigates the active pane, pane 0 here.
    header.thisPCButton()->click();
    EXPECT_EQ(model().pane(0).currentLocation(), VirtualLocation::thisPC());
    EXPECT_TRUE(header.thisPCButton()->isActive());
    // Another pane made active: its tab does not show This PC.
    model().focusPane(1);
    EXPECT_FALSE(header.thisPCButton()->isActive());
    // Focusing pane 0 again brings the mark back, because its tab still shows This PC.
    model().focusPane(0);
    EXPECT_TRUE(header.thisPCButton()->isActive());
    // A new tab in the active pane shows a folder.
    model().pane(0).addTab(VirtualLocation::local("/tmp"));
    EXPECT_FALSE(header.thisPCButton()->isActive());
}

TEST_F(HeaderBarTest, TheInspectorAndTheOtherToolsActOnTheModel)
{
    // The starting inspector state is read rather than assumed, so the test holds for either
    // default.
    const bool inspector = *model().showInspector;
    EXPECT_EQ(header.inspectorButton()->isActive(), inspector);
    header.inspectorButton()->click();
    EXPECT_EQ(*model().showInspector, !inspector);
    EXPECT_EQ(header.inspectorButton()->isActive(), !inspector);
    header.settingsButton()->click();
    EXPECT_TRUE(*model().showSettingsSheet);
    // Settings opens its sheet but is not shown as an active toggle.
    EXPECT_FALSE(header.settingsButton()->isActive());
    header.quickJumpButton()->click();
    EXPECT_TRUE(*model().showQuickJumpSheet);
}

TEST_F(HeaderBarTest, TooltipsFollowTheLanguageAndNameKeysInQtsOrder)
{
    // Settings are copied, changed and assigned back whole, so the model sends one change for the
    // language.
    TreskSettings english = *model().settings;
    english.language = VexoLanguage::en;
    model().settings = english;
    EXPECT_EQ(header.redoButton()->toolTip(), QStringLiteral("Redo (Ctrl+Shift+Z)"));
    EXPECT_EQ(header.layoutButton(PaneLayoutMode::quad)->toolTip(), QStringLiteral("Quad 2×2"));
    const struct {
        TreskHeaderIconButton* (TreskHeaderBarView::*button)() const;
        QKeySequence keys;
        const char* en;
    } cases[] = {
        {&TreskHeaderBarView::quickJumpButton, QKeySequence(Qt::CTRL | Qt::Key_K), "Quick Jump Palette (%1)"},
        {&TreskHeaderBarView::undoButton, QKeySequence(Qt::CTRL | Qt::Key_Z), "Undo (%1)"},
        {&TreskHeaderBarView::redoButton, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "Redo (%1)"},
        {&TreskHeaderBarView::terminalButton, QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft), "Embedded Terminal (%1)"},
        {&TreskHeaderBarView::inspectorButton, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
         "Inspector & Preview (%1)"},
        {&TreskHeaderBarView::settingsButton, QKeySequence(Qt::CTRL | Qt::Key_Comma), "Settings (%1)"},
    };
    // The expected text takes the key names from QKeySequence::PortableText, so the header must
    // spell and order its modifiers as Qt does, for example Ctrl+Alt+I.
    for (const auto& c : cases) {
        EXPECT_EQ((header.*c.button)()->toolTip(),
                  QString::fromUtf8(c.en).arg(c.keys.toString(QKeySequence::PortableText)));
    }
    // These three buttons have no shortcut, so their tooltips carry no key text.
    EXPECT_EQ(header.thisPCButton()->toolTip(), QStringLiteral("This PC Overview"));
    EXPECT_EQ(header.swapButton()->toolTip(), QStringLiteral("Swap Panes"));
    EXPECT_EQ(header.shelfButton()->toolTip(), QStringLiteral("Drop Shelf"));

    TreskSettings turkish = english;
    turkish.language = VexoLanguage::tr;
    model().settings = turkish;
    EXPECT_EQ(header.redoButton()->toolTip(), QStringLiteral("Yinele (Ctrl+Shift+Z)"));
    // Qt::Key_QuoteLeft is written as a backtick in the key text.
    EXPECT_EQ(header.terminalButton()->toolTip(), QStringLiteral("Gömülü Terminal (Ctrl+`)"));
    EXPECT_EQ(header.inspectorButton()->toolTip(), QStringLiteral("Müfettiş & Önizleme (Ctrl+Alt+I)"));
    EXPECT_EQ(header.layoutButton(PaneLayoutMode::dualHorizontal)->toolTip(), QStringLiteral("Çift Panel (Yan Yana)"));
    EXPECT_EQ(header.swapButton()->toolTip(), QStringLiteral("Panelleri Değiştir"));
    // The title is the application name and stays the same in either language.
    EXPECT_EQ(header.titleLabel()->text(), QStringLiteral("VexoTresk"));
}

TEST_F(HeaderBarTest, AButtonIsAFixedTileAndGlowsWhileActive)
{
    // A button built on its own, outside any header, to check the tile itself.
    TreskHeaderIconButton button(QStringLiteral("gearshape"), QStringLiteral("Settings (Ctrl+,)"));
    // The tile's size is fixed at 28×26 whatever its symbol or tooltip.
    EXPECT_EQ(button.size(), QSize(28, 26));
    const QImage idle = vexo::test::renderWidget(button);
    EXPECT_TRUE(vexo::test::alphaNear(idle, QPoint(2, 13), VexoGlassTokens::surface1().alphaF(), 0.01));
    button.setActive(true);
    const QImage active = vexo::test::renderWidget(button);
    // Active, the fill at (2, 13) becomes the accent colour at 24 % alpha.
    EXPECT_TRUE(vexo::test::pixelNear(active, QPoint(2, 13), [] {
        QColor fill = vexo::app::TreskVisualStyle::accent();
        fill.setAlphaF(0.24f);
        return fill;
    }()));
    // The symbol is drawn in the glow colour while active.
    bool glows = false;
    // Scans the block from x 8 to 19 and y 7 to 18, the inner part of the tile, and stops at the
    // first nearly opaque pixel that is strongly green and low in red.
    for (int x = 8; x < 20 && !glows; ++x) {
        for (int y = 7; y < 19 && !glows; ++y) {
            const QColor pixel = vexo::test::pixelAt(active, QPoint(x, y));
            glows = pixel.alpha() > 200 && std::abs(pixel.green() - 240) < 12 && pixel.red() < 120;
        }
    }
    EXPECT_TRUE(glows);
}

} // namespace
