/*
 * Drives the credits header pill through a test bench that holds a store, a scripted gateway and a
 * manual executor. The tests check what the pill shows for each account state, which language it
 * uses, how clicks open and close its wallet popover, when showing it refreshes a stale account,
 * and how it renders against stored golden images. Every test builds a fresh bench and signs in
 * with a JSON profile where needed. It then constructs the pill on the bench's store and pumps the
 * bench before reading the pill's texts, colours and child labels.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

#include "CreditsViewTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoCreditsHeaderPillUIState.h"
#include "VexoKitUI/UI/VexoCreditsHeaderPill.h"
#include "VexoKitUI/UI/VexoCreditsWalletPopover.h"

namespace {

using Pill = VexoCreditsHeaderPill;

// Golden and output directories come from build-time definitions. The accent is the same for every
// pill so that renders stay comparable.
const QString kPillGoldens = VEXO_GOLDEN_DIR;
const QString kPillOutput = VEXO_TEST_OUTPUT_DIR;
const QColor kPillAccent(56, 232, 255);

// Returns a copy of the colour with its alpha replaced. This builds the translucent border colours
// expected below: 0.55 for warning and 0.65 for danger.
QColor pillAlpha(QColor color, double opacity)
{
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Wraps comma-separated JSON members in braces to form the profile string passed to signIn.
std::string pillProfile(const std::string& members)
{
    return "{" + members + "}";
}

TEST(VexoCreditsHeaderPill, LookOfEachAccountState)
{
    const std::string twoWarnings = R"("budget_warnings":[{"kind":"a","severity":"warning","message":"First <b>one</b>"},)"
                                    R"({"kind":"b","severity":"info","message":"Second"}])";
    // Each case fixes the whole look: label, dot and border colours, whether the triangle shows
    // and in which colour, and the plain tooltip. With 2,500,000 available micros and a
    // 1,000,000-micro unit the label reads 2.5 cr. With a unit of 0, 2,500 micros read 2,500 cr. A
    // zero balance is the danger case with a 0.65 border even without a low_balance flag. The
    // first budget warning's message is appended to the tooltip after a dash.
    const struct {
        const char* name;
        std::optional<std::string> profile;
        bool signedInWithoutProfile;
        const char* label;
        QColor dot;
        QColor border;
        bool triangle;
        QColor triangleColor;
        const char* tooltip;
    } cases[] = {
        {"signed out", std::nullopt, false, "Credits", VexoGlassTokens::textMuted(), VexoGlassTokens::borderSubtle(),
         false, {}, "Connect your account.vexora.example shared credits wallet"},
        {"signed in, no profile yet", std::nullopt, true, "Credits", VexoGlassTokens::textMuted(),
         VexoGlassTokens::borderSubtle(), false, {}, "Connect your account.vexora.example shared credits wallet"},
        {"healthy", pillProfile(R"("available_micros":2500000,"credit_unit_micros":1000000,"email":"ada@example.org")"),
         false, "2.5 cr", VexoGlassTokens::success(), VexoGlassTokens::borderSubtle(), false, {},
         "2.5 cr · ada@example.org"},
        {"unit 0, no e-mail", pillProfile(R"("available_micros":2500,"credit_unit_micros":0)"), false, "2,500 cr",
         VexoGlassTokens::success(), VexoGlassTokens::borderSubtle(), false, {}, "2,500 cr · account.vexora.example"},
        {"low balance", pillProfile(R"("available_micros":5000000,"credit_unit_micros":1000000,"low_balance":true)"),
         false, "5 cr", VexoGlassTokens::warning(), pillAlpha(VexoGlassTokens::warning(), 0.55), true,
         VexoGlassTokens::warning(), "5 cr · account.vexora.example"},
        {"two warnings", pillProfile(R"("available_micros":5000000,"credit_unit_micros":1000000,)" + twoWarnings), false,
         "5 cr", VexoGlassTokens::warning(), pillAlpha(VexoGlassTokens::warning(), 0.55), true,
         VexoGlassTokens::warning(), "5 cr · account.vexora.example — First <b>one</b>"},
        {"critical", pillProfile(R"("available_micros":0,"credit_unit_micros":1000000,"email":"<b>x</b>")"), false,
         "0 cr", VexoGlassTokens::danger(), pillAlpha(VexoGlassTokens::danger(), 0.65), true,
         VexoGlassTokens::danger(), "0 cr · <b>x</b>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexo::test::CreditsBench bench;
        if (c.profile) {
            ASSERT_TRUE(bench.signIn(*c.profile));
        }
        // The second signed-out case flips isSignedIn alone, so the store is signed in but has no
        // profile, and the pill must still show the signed-out look.
        if (c.signedInWithoutProfile) {
            bench.store->isSignedIn = true;
        }
        Pill pill(bench.store, kPillAccent, VexoLanguage::en);
        // Pumping runs the queued work so the pill has synced with the store before anything is
        // read.
        bench.pump();
        EXPECT_EQ(pill.pillLabel(), c.label);
        // Both the accessor and the child QLabel named label are checked, so the computed value
        // and what is on screen cannot drift apart.
        EXPECT_EQ(pill.findChild<QLabel*>("label")->text(), c.label);
        EXPECT_EQ(pill.dotColor(), c.dot);
        EXPECT_EQ(pill.borderColor(), c.border);
        EXPECT_EQ(pill.showsTriangle(), c.triangle);
        // Visibility is read with isHidden, which does not depend on the pill itself being shown
        // on screen.
        EXPECT_EQ(!pill.findChild<QLabel*>("triangle")->isHidden(), c.triangle);
        if (c.triangle) {
            EXPECT_EQ(pill.triangleColor(), c.triangleColor);
        }
        EXPECT_EQ(pill.tooltipText(), c.tooltip);
        // Shown as written, whatever it looks like.
        EXPECT_EQ(pill.toolTip(), "<qt><p style='white-space:pre'>" + QString(c.tooltip).toHtmlEscaped() + "</p></qt>");
    }
}

TEST(VexoCreditsHeaderPill, TurkishWhenGivenAndTheApplicationsLanguageOtherwise)
{
    vexo::test::CreditsBench bench;
    // English is set first so the pill with no fixed language starts in English regardless of what
    // earlier tests left behind.
    VexoLanguages::setCurrent(VexoLanguage::en);
    // A pill given a language keeps it. A pill given nullopt follows VexoLanguages::setCurrent,
    // and so does the popover it opened.
    Pill turkish(bench.store, kPillAccent, VexoLanguage::tr);
    Pill following(bench.store, kPillAccent, std::nullopt);
    bench.pump();
    EXPECT_EQ(turkish.pillLabel(), "Kredi");
    EXPECT_EQ(turkish.tooltipText(), "account.vexora.example ortak kredi cüzdanınızı bağlayın");
    EXPECT_EQ(following.findChild<QLabel*>("label")->text(), "Credits");
    following.click();
    bench.pump();
    // The popover is opened before the switch, to check that an open popover also follows the
    // application language.
    ASSERT_TRUE(following.popover());
    VexoLanguages::setCurrent(VexoLanguage::tr);
    bench.pump();
    EXPECT_EQ(following.findChild<QLabel*>("label")->text(), "Kredi");
    EXPECT_EQ(following.popover()->findChild<QLabel*>("title")->text(), "Vexora Kredisi");
    // The global language is restored so it does not leak into later tests. The fixed Turkish pill
    // must not follow this switch either.
    VexoLanguages::setCurrent(VexoLanguage::en);
    bench.pump();
    EXPECT_EQ(turkish.findChild<QLabel*>("label")->text(), "Kredi");
    // The second click closes the popover opened above before the pills are destroyed.
    following.click();
    bench.pump();
}

TEST(VexoCreditsHeaderPill, ClickingTwiceOpensAndClosesThePopover)
{
    vexo::test::CreditsBench bench;
    ASSERT_TRUE(bench.signIn(pillProfile(R"("available_micros":5000000,"credit_unit_micros":1000000)")));
    QWidget window;
    // The pill is a child of a shown window so QTest's mouse click reaches a visible widget. The
    // window owns the pill and deletes it.
    auto* pill = new Pill(bench.store, kPillAccent, VexoLanguage::en, &window);
    pill->move(40, 10);
    window.resize(400, 60);
    window.show();
    bench.pump();
    // The first click at the pill's centre presents the popover as a popup at the panel's fixed
    // width.
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    bench.pump();
    ASSERT_TRUE(pill->popover());
    EXPECT_TRUE(pill->popover()->isVisible());
    EXPECT_TRUE(pill->uiState().isPopoverPresented());
    EXPECT_TRUE(pill->popover()->isPresentedAsPopup());
    EXPECT_EQ(pill->popover()->width(), VexoCreditsWalletPopover::panelWidth);
    QTest::mouseClick(pill, Qt::LeftButton, {}, pill->rect().center());
    bench.pump();
    // Flushing deferred deletions lets a popover released with deleteLater be destroyed before
    // popover() is checked for null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pill->popover());
    EXPECT_FALSE(pill->uiState().isPopoverPresented());
}

TEST(VexoCreditsHeaderPill, ComingOnScreenRefreshesAStaleAccountAndLeavingStopsIt)
{
    vexo::test::CreditsBench bench;
    ASSERT_TRUE(bench.signIn(pillProfile(R"("available_micros":5000000,"credit_unit_micros":1000000)")));
    Pill pill(bench.store, kPillAccent, VexoLanguage::en);
    // Earlier /v1/me requests are counted first so that only fetches caused by showing the pill
    // are compared.
    const auto fetched = bench.requestsTo("GET", "/v1/me").size();
    // Right after signing in the account is fresh, so showing the pill must not fetch.
    pill.show();
    bench.pump();
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), fetched);
    pill.hide();
    // Moving the manual executor's clock 301 seconds makes the account stale, so the next show
    // starts one refresh.
    bench.executor->advance(std::chrono::seconds(301));
    pill.show();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isRefreshing; }));
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), fetched + 1);
    // Leaving the screen before the refresh starts: nothing is fetched, and the account stays as it was.
    pill.hide();
    bench.executor->advance(std::chrono::seconds(301));
    pill.show();
    // Hiding before the bench runs any queued work keeps the refresh from fetching. The request
    // count stays put, and the user stays signed in with no error recorded.
    pill.hide();
    ASSERT_TRUE(bench.runUntil([&] { return !*bench.store->isRefreshing; }));
    EXPECT_EQ(bench.requestsTo("GET", "/v1/me").size(), fetched + 1);
    EXPECT_TRUE(*bench.store->isSignedIn);
    EXPECT_FALSE(bench.store->lastError->has_value());
}

TEST(VexoCreditsHeaderPill, Goldens)
{
    const struct {
        const char* name;
        std::optional<std::string> profile;
        VexoLanguage language;
    } cases[] = {
        {"pill-disconnected", std::nullopt, VexoLanguage::en},
        {"pill-healthy", pillProfile(R"("available_micros":1234600000,"credit_unit_micros":1000000)"), VexoLanguage::en},
        {"pill-warning", pillProfile(R"("available_micros":5000000,"credit_unit_micros":1000000,"low_balance":true)"),
         VexoLanguage::en},
        {"pill-critical", pillProfile(R"("available_micros":0,"credit_unit_micros":1000000)"), VexoLanguage::en},
        {"pill-kredi", std::nullopt, VexoLanguage::tr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vexo::test::CreditsBench bench;
        if (c.profile) {
            ASSERT_TRUE(bench.signIn(*c.profile));
        }
        Pill pill(bench.store, kPillAccent, c.language);
        // syncNow reads the store at once instead of pumping, and sizing to sizeHint gives each
        // golden the pill's natural size. Each render is laid over the shared credits background
        // before it is compared with the named golden image.
        pill.syncNow();
        pill.resize(pill.sizeHint());
        const QImage image = vexo::test::renderOver(pill, vexo::test::creditsGround());
        EXPECT_TRUE(vexo::test::matchesGolden(image, kPillGoldens, c.name, kPillOutput));
    }
}

} // namespace
