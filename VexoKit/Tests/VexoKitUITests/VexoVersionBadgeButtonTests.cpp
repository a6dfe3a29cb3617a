// The version badge and the sheet it opens: what the capsule shows and says, how the sheet opens and closes
// through every door, that every showing starts afresh, and the badge's pictures.
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "DesignTestSupport.h"
#include "TestSupport/TestDir.h"
#include "VersionSheetTestSupport.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"
#include "VexoKitUI/Design/VexoVersionBadge.h"
#include "VexoKitUI/Design/VexoVersionBadgeButton.h"

namespace {

using vexo::test::TestDir;
using vexo::test::versionsheet::pressThroughAccessibility;
using vexo::test::versionsheet::pumpFor;

// The version "2.1.0" with build "57" is fed both to the fixture's logger and to every badge. So
// every expected text below, such as "v2.1.0 (57)", is built from these two strings.
const VexoAppVersion kVbbVersion{"2.1.0", "57"};

// Each test gets a fresh directory, a logger whose files live under that directory's "logs"
// folder, and a top-level window. Widgets built by makeBadge are laid out in that window, so a log
// written in one test never reaches another.
class VersionBadgeTest : public ::testing::Test {
protected:
    TestDir dir;
    // The version lambda makes the logger answer with the same kVbbVersion the badges display.
    VexoAppLogger logger{"VexoTresk", dir / "logs", VexoAppLogger::kDefaultMaxFileBytes, 5, [] { return kVbbVersion; }};
    QWidget window;

    // The badge is built into the fixture's window through a new vertical layout, followed by a
    // QLineEdit that gives the window a focusable widget besides the badge. The window is then
    // shown. The window owns everything through the layout, so callers never delete the badge.
    // Tests that check the sheet's parent (it must be &window) or keyboard behaviour need this
    // form rather than a parentless badge.
    VexoVersionBadgeButton* makeBadge(bool showBuild, bool showFeedback, VexoLanguage language = VexoLanguage::en)
    {
        auto* layout = new QVBoxLayout(&window);
        auto* badge = new VexoVersionBadgeButton("VexoTresk", kVbbVersion, &logger, VexoProductPalette::deepCobalt,
                                                 language, showBuild, showFeedback);
        layout->addWidget(badge);
        layout->addWidget(new QLineEdit);
        window.resize(400, 200);
        window.show();
        return badge;
    }

    // A click, then the log's answer when one was asked for: the sheet reads the log on the logger's thread.
    static void click(QAbstractButton* button)
    {
        // The click lands on the centre of the button because a corner press can fall outside the
        // capsule shape and open nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The cards are held as QPointer so that a card deleted along with its sheet while events
        // are pumped reads as null instead of dangling.
        std::vector<QPointer<VexoRuntimeLogsCard>> cards;
        for (auto* widget : QApplication::allWidgets()) {
            if (auto* card = dynamic_cast<VexoRuntimeLogsCard*>(widget)) {
                cards.emplace_back(card);
            }
        }
        // A card may go with its sheet meanwhile: that one waits for nothing.
        for (const QPointer<VexoRuntimeLogsCard>& card : cards) {
            // Each card is pumped until it has stopped waiting for the log or has been destroyed.
            // Without this wait, a following assertion could read entries before the logger's
            // thread has answered.
            EXPECT_TRUE(pumpFor([&card] { return card.isNull() || !card->isWaitingForLog(); }))
                << "the log never answered";
        }
    }
};

// The build number reaches the capsule text only when showBuild is true, but the tooltip carries
// "(57)" in every case. The Turkish case changes the tooltip and leaves the capsule text as
// "v2.1.0".
TEST_F(VersionBadgeTest, WithoutTheBuildTheCapsuleShowsTheVersionAndTheTooltipStillCarriesTheBuild)
{
    struct Case {
        bool showBuild;
        VexoLanguage language;
        const char* text;
        const char* tooltip;
    };
    for (const Case& c : {Case{false, VexoLanguage::en, "v2.1.0", "Version v2.1.0 (57) — Click to view Release History & Logs"},
                          Case{true, VexoLanguage::en, "v2.1.0 (57)", "Version v2.1.0 (57) — Click to view Release History & Logs"},
                          Case{false, VexoLanguage::tr, "v2.1.0",
                               "Sürüm v2.1.0 (57) — Sürüm Geçmişi ve Logları görmek için tıklayın"}}) {
        // Parentless stack badges are enough here because only text and tooltip are read; nothing
        // is shown or clicked.
        VexoVersionBadgeButton badge("VexoTresk", kVbbVersion, &logger, VexoProductPalette::deepCobalt, c.language,
                                     c.showBuild, false);
        EXPECT_EQ(badge.badge()->text().toStdString(), c.text);
        EXPECT_EQ(badge.badge()->toolTip().toStdString(), c.tooltip);
    }
}

// Only showFeedback decides whether the feedback button exists. When it is absent, the badge's
// layout holds a single item, the capsule. When present, the button takes the badge's language and
// app name and has no base URL.
TEST_F(VersionBadgeTest, TheFeedbackButtonBesideTheBadgeIsTheCompactFeatureOne)
{
    VexoVersionBadgeButton with("VexoTresk", kVbbVersion, &logger, VexoProductPalette::deepCobalt, VexoLanguage::tr,
                                false, true);
    ASSERT_NE(with.feedbackButton(), nullptr);
    EXPECT_EQ(with.feedbackButton()->buttonStyle(), VexoFeedbackButtonStyle::compactIcon);
    EXPECT_EQ(with.feedbackButton()->kind(), VexoFeedbackKind::feature);
    EXPECT_EQ(with.feedbackButton()->language(), VexoLanguage::tr);
    EXPECT_EQ(with.feedbackButton()->appName(), "VexoTresk");
    EXPECT_EQ(with.feedbackButton()->baseURL(), std::nullopt);
    VexoVersionBadgeButton without("VexoTresk", kVbbVersion, &logger, VexoProductPalette::deepCobalt,
                                   VexoLanguage::en, false, false);
    EXPECT_EQ(without.feedbackButton(), nullptr);
    EXPECT_EQ(without.layout()->count(), 1);
}

// A null logger makes the badge use VexoAppLogger::shared for its own app name. A name not used
// elsewhere keeps this identity check, which compares addresses, apart from the fixture's logger.
TEST_F(VersionBadgeTest, WithoutALoggerTheBadgeTakesTheSharedOneOfItsApplication)
{
    VexoVersionBadgeButton badge("VexoBadgeProbe", kVbbVersion, nullptr, VexoProductPalette::deepCobalt,
                                 VexoLanguage::en, false, false);
    EXPECT_EQ(&badge.logger(), &VexoAppLogger::shared("VexoBadgeProbe"));
}

// The press at (1, 1) is the negative case: it hits the badge widget but misses the capsule, so
// presentation stays off. The centred click then opens the sheet. That sheet is parented to the
// fixture window, is window-modal, has at least 720 by 560, and is handed the same name, version,
// logger and palette, with no fallback releases.
TEST_F(VersionBadgeTest, AClickOpensAWindowModalSheetAndTheCloseButtonEndsIt)
{
    VexoVersionBadgeButton* badge = makeBadge(false, true);
    EXPECT_FALSE(badge->sheetState().isPresented());
    QTest::mouseClick(badge->badge(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(badge->sheetState().isPresented()) << "the corner lies outside the capsule";
    click(badge->badge());
    ASSERT_TRUE(badge->sheetState().isPresented());
    QPointer<QDialog> sheet = badge->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowTitle().toStdString(), "VexoTresk · Version & Logs");
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_GE(sheet->minimumWidth(), 720);
    EXPECT_GE(sheet->minimumHeight(), 560);
    VexoVersionAndLogsView* view = badge->sheetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->appName(), "VexoTresk");
    EXPECT_EQ(view->version(), kVbbVersion);
    EXPECT_EQ(&view->logger(), &logger);
    EXPECT_EQ(view->palette(), VexoProductPalette::deepCobalt);
    EXPECT_TRUE(view->fallbackReleases().empty());
    ASSERT_NE(view->closeButton(), nullptr);

    // Closing flips the state to false at once. The dialog itself is deleted later, so the
    // QPointer is pumped until null, after which badge->sheet() also reports nullptr.
    click(view->closeButton());
    EXPECT_FALSE(badge->sheetState().isPresented());
    EXPECT_TRUE(pumpFor([&] { return sheet.isNull(); })) << "the sheet is deleted once closed";
    EXPECT_EQ(badge->sheet(), nullptr);
}

// Every door is tried on a freshly opened sheet within one badge. This shows that reopening after
// each kind of dismissal works, and that each door both clears the state synchronously and deletes
// the dialog.
TEST_F(VersionBadgeTest, EscapeTheDialogsOwnRejectAndItsWindowCloseAllEndThePresentation)
{
    VexoVersionBadgeButton* badge = makeBadge(false, false);
    const std::function<void(QDialog&)> doors[] = {
        [](QDialog& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); },
        [](QDialog& sheet) { sheet.reject(); },
        [](QDialog& sheet) { sheet.close(); },
    };
    for (const auto& door : doors) {
        click(badge->badge());
        QPointer<QDialog> sheet = badge->sheet();
        ASSERT_NE(sheet, nullptr);
        // The sheet is made the active window first, so the Escape key press goes to a dialog that
        // actually has focus.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        door(*sheet);
        EXPECT_FALSE(badge->sheetState().isPresented());
        EXPECT_TRUE(pumpFor([&] { return sheet.isNull(); }));
    }
}

// The presentation state drives the sheet both ways. setPresented(true) creates and shows the
// dialog before returning, and setPresented(false) removes it after event processing.
TEST_F(VersionBadgeTest, SettingTheStateOpensAndClosesTheSheet)
{
    VexoVersionBadgeButton* badge = makeBadge(false, false);
    badge->sheetState().setPresented(true);
    QPointer<QDialog> sheet = badge->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    badge->sheetState().setPresented(false);
    EXPECT_TRUE(pumpFor([&] { return sheet.isNull(); }));
}

// With Qt::NoFocus the capsule never takes keyboard focus, so it can only be reached by pointer or
// assistive technology. Presentation through the accessibility press may need event processing,
// hence the pump. Closing at the end leaves no sheet behind.
TEST_F(VersionBadgeTest, TheAccessibilityActionOpensTheSheetAndTheBadgeIsSkippedByTab)
{
    VexoVersionBadgeButton* badge = makeBadge(false, true);
    EXPECT_EQ(badge->badge()->focusPolicy(), Qt::NoFocus);
    ASSERT_TRUE(pressThroughAccessibility(badge->badge()));
    EXPECT_TRUE(pumpFor([&] { return badge->sheetState().isPresented(); }));
    badge->sheetState().setPresented(false);
}

TEST_F(VersionBadgeTest, EveryShowingStartsAtAllAndCopyWithFreshLists)
{
    using vexo::test::versionsheet::logEntry;
    using vexo::test::versionsheet::writeLogFile;
    // Two entries, one info and one error, are in the log before the first showing, so the error
    // filter later has exactly one entry to keep.
    writeLogFile(logger, {logEntry("A", "2026-12-13T10:00:00Z", VexoLogLevel::info, "ui", "first"),
                          logEntry("B", "2026-12-13T10:00:01Z", VexoLogLevel::error, "ui", "second")});
    VexoVersionBadgeButton* badge = makeBadge(false, false);
    click(badge->badge());
    VexoVersionAndLogsView* first = badge->sheetView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->uiState().entries().size(), 2u);
    // Choosing the error filter and copying changes the first view's state to one entry and a
    // "Copied" label. The second showing must not inherit either.
    click(first->logs()->filterButton(VexoLogLevel::error));
    click(first->logs()->copyButton());
    EXPECT_EQ(first->logs()->copyButton()->text().toStdString(), "Copied");
    EXPECT_EQ(first->uiState().entries().size(), 1u);
    click(first->closeButton());
    // The old sheet must be gone before the next click, so that click builds a new view rather
    // than reusing the closing one.
    ASSERT_TRUE(pumpFor([&] { return badge->sheet() == nullptr; }));

    // The second showing expects exactly one entry, "third", so this write replaces what the first
    // showing read rather than adding to it.
    writeLogFile(logger, {logEntry("C", "2026-12-13T11:00:00Z", VexoLogLevel::debug, "ui", "third")});
    click(badge->badge());
    VexoVersionAndLogsView* second = badge->sheetView();
    ASSERT_NE(second, nullptr);
    // A fresh view starts at the debug level with its debug filter checked, no copied toast and a
    // "Copy" label, whatever the previous sheet was left at.
    EXPECT_EQ(second->uiState().selectedMinLevel(), VexoLogLevel::debug);
    EXPECT_TRUE(second->logs()->filterButton(VexoLogLevel::debug)->isChecked());
    EXPECT_FALSE(second->uiState().copiedToast());
    EXPECT_EQ(second->logs()->copyButton()->text().toStdString(), "Copy");
    ASSERT_EQ(second->uiState().entries().size(), 1u);
    EXPECT_EQ(second->uiState().entries()[0].message, "third");
    badge->sheetState().setPresented(false);
}

// The badge here has no feedback button, yet the sheet's version card still has its own. That
// button is the labelled pill style rather than the compact icon, for the same feature kind with
// no base URL.
TEST_F(VersionBadgeTest, TheVersionCardKeepsItsLabelledFeedbackButtonWhateverTheBadgeSays)
{
    VexoVersionBadgeButton* badge = makeBadge(false, false);
    click(badge->badge());
    ASSERT_NE(badge->sheetView(), nullptr);
    VexoFeedbackButton* inCard = badge->sheetView()->feedbackButton();
    ASSERT_NE(inCard, nullptr);
    EXPECT_EQ(inCard->buttonStyle(), VexoFeedbackButtonStyle::labeledPill);
    EXPECT_EQ(inCard->kind(), VexoFeedbackKind::feature);
    EXPECT_EQ(inCard->baseURL(), std::nullopt);
    badge->sheetState().setPresented(false);
}

// A language change after construction reaches the tooltip and the existing feedback button at
// once. The sheet opened afterwards is built in that language too.
TEST_F(VersionBadgeTest, LanguageChangesReachTheTooltipAndTheFeedbackButton)
{
    VexoVersionBadgeButton* badge = makeBadge(false, true);
    badge->setLanguage(VexoLanguage::tr);
    EXPECT_EQ(badge->badge()->toolTip().toStdString(),
              "Sürüm v2.1.0 (57) — Sürüm Geçmişi ve Logları görmek için tıklayın");
    EXPECT_EQ(badge->feedbackButton()->language(), VexoLanguage::tr);
    click(badge->badge());
    ASSERT_NE(badge->sheetView(), nullptr);
    EXPECT_EQ(badge->sheetView()->language(), VexoLanguage::tr);
    badge->sheetState().setPresented(false);
}

TEST(VexoVersionBadge, GoldensWithAndWithoutTheBuildAndTheTokensOfTheCapsule)
{
    // Every image is rendered over the middle ground stop of the badge's palette, the background
    // the goldens were made against.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).middle;
    for (const bool showBuild : {false, true}) {
        VexoVersionBadge badge(kVbbVersion, showBuild);
        badge.resize(badge.sizeHint());
        EXPECT_TRUE(vexo::test::matchesGolden(vexo::test::renderOver(badge, ground), VEXO_GOLDEN_DIR,
                                              showBuild ? "version-badge-build" : "version-badge",
                                              VEXO_TEST_OUTPUT_DIR));
    }
    // The full row with feedback is built with a null logger, so it takes the shared logger; no
    // fixture is needed for this test.
    VexoVersionBadgeButton row("VexoTresk", kVbbVersion, nullptr, VexoProductPalette::deepCobalt, VexoLanguage::en,
                               false, true);
    row.resize(row.sizeHint());
    EXPECT_TRUE(vexo::test::matchesGolden(vexo::test::renderOver(row, ground), VEXO_GOLDEN_DIR,
                                          "version-badge-with-feedback", VEXO_TEST_OUTPUT_DIR));

    // The pixel checks use black so the expected colours can be composed exactly. At 4 points in
    // at mid-height the capsule shows surface2 over black. The top-centre pixel adds borderSubtle
    // over that fill. Each check allows a tolerance of 4.
    const QColor black(0, 0, 0);
    VexoVersionBadge badge(kVbbVersion, false);
    badge.resize(badge.sizeHint());
    const QImage image = vexo::test::renderOver(badge, black);
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(4, badge.height() / 2), vexo::test::over(black, VexoGlassTokens::surface2()), 4));
    EXPECT_TRUE(vexo::test::pixelNear(
        image, QPoint(badge.width() / 2, 0),
        vexo::test::over(vexo::test::over(black, VexoGlassTokens::surface2()), VexoGlassTokens::borderSubtle()), 4));
}

} // namespace
