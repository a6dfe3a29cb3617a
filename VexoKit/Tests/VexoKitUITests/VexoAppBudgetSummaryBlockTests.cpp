/*
 * Tests for the app budget summary block. Part of it is a static spendRow that turns spent
 * credits, an optional limit and an optional ratio into display text, a cap flag, a bar ratio and
 * a tint. The rest is the block built from an app name, an optional budget status, a warning list
 * and a language. The checks read label texts found by object name, sample pixels of a row drawn
 * over the credits background, and compare golden images. setContent is also checked to update an
 * existing block: it keeps a warning row for unchanged data and removes rows when data goes away.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include <cstdint>
#include <limits>
#include <string>

#include "CreditsViewTestSupport.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/UI/Internal/VexoAppBudgetSummaryBlock.h"
#include "VexoKitUI/UI/Internal/VexoCompactProgressBar.h"

namespace {

using Summary = VexoAppBudgetSummaryBlock;
using Tone = VexoAppBudgetSummaryBlock::Tone;
using vexo::test::creditsGround;
using vexo::test::over;
using vexo::test::pixelNear;
using vexo::test::renderCredits;

const QString kSummaryGoldens = VEXO_GOLDEN_DIR;
const QString kSummaryOutput = VEXO_TEST_OUTPUT_DIR;

// Fills the warning in member order. Only severity and message vary between tests.
VexoBudgetWarning summaryWarning(std::string severity, std::string message)
{
    return {"daily_cap", std::move(severity), std::string("VexoTresk"), std::move(message)};
}

QString labelText(const QWidget& parent, const char* name)
{
    const auto* label = parent.findChild<QLabel*>(name);
    return label ? label->text() : QString("<none>");
}

// Worked cases: 5 / 20 gives 25% and ratio 0.25. A ratio below 0.8 tints success, 0.8 up to just
// below 1.0 tints warning, and 1.0 and above tint danger. 0.125 rounds to 13%. 12.5 and NaN both
// print 999%. Negatives are not capped, so -0.5 prints -50%. A zero, negative or absent limit
// gives the "No cap" text; the bar ratio is then 0 unless a ratio was given. Turkish uses a comma
// decimal and "kr".
TEST(VexoAppBudgetSummaryBlock, SpendingRows)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double spent;
        std::optional<double> limit;
        std::optional<double> ratio;
        VexoLanguage language;
        const char* text;
        bool hasCap;
        double barRatio;
        Tone tint;
    } cases[] = {
        {5, 20, std::nullopt, VexoLanguage::en, "5 / 20 cr (25%)", true, 0.25, Tone::success},
        {3.5, 10, std::nullopt, VexoLanguage::en, "3.5 / 10 cr (35%)", true, 0.35, Tone::success},
        // A given ratio wins over spent / limit.
        {1, 10, 0.7999, VexoLanguage::en, "1 / 10 cr (80%)", true, 0.7999, Tone::success},
        {1, 10, 0.8, VexoLanguage::en, "1 / 10 cr (80%)", true, 0.8, Tone::warning},
        {1, 10, 1.0, VexoLanguage::en, "1 / 10 cr (100%)", true, 1.0, Tone::danger},
        {1, 10, 0.125, VexoLanguage::en, "1 / 10 cr (13%)", true, 0.125, Tone::success},
        {1, 10, 12.5, VexoLanguage::en, "1 / 10 cr (999%)", true, 12.5, Tone::danger},
        {1, 10, -0.5, VexoLanguage::en, "1 / 10 cr (-50%)", true, -0.5, Tone::success},
        {1, 10, nan, VexoLanguage::en, "1 / 10 cr (999%)", true, nan, Tone::success},
        // Far below zero: the lowest 64-bit percentage, no overflow.
        {1, 10, -1e300, VexoLanguage::en, "1 / 10 cr (-9223372036854775808%)", true, -1e300, Tone::success},
        // A limit of 0 (or none) is no cap, even with a ratio.
        {3.5, 0, 0.9, VexoLanguage::en, "3.5 cr \u00B7 No cap", false, 0.9, Tone::warning},
        {3.5, -2, std::nullopt, VexoLanguage::en, "3.5 cr \u00B7 No cap", false, 0, Tone::success},
        {3.5, std::nullopt, std::nullopt, VexoLanguage::en, "3.5 cr \u00B7 No cap", false, 0, Tone::success},
        {3.5, 10, std::nullopt, VexoLanguage::tr, "3,5 / 10 kr (35%)", true, 0.35, Tone::success},
        {3.5, std::nullopt, std::nullopt, VexoLanguage::tr, "3,5 kr \u00B7 Limitsiz", false, 0, Tone::success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto row = Summary::spendRow(c.spent, c.limit, c.ratio, c.language);
        EXPECT_EQ(row.amountText, c.text);
        EXPECT_EQ(row.hasCap, c.hasCap);
        // NaN never compares equal to itself, so it is checked with isnan.
        if (std::isnan(c.barRatio)) {
            EXPECT_TRUE(std::isnan(row.ratio));
        } else {
            EXPECT_DOUBLE_EQ(row.ratio, c.barRatio);
        }
        // The tint is compared only for capped rows, so the listed tint of the no-cap row with
        // ratio 0.9 is not checked.
        if (row.hasCap) {
            EXPECT_EQ(row.tint, c.tint);
        }
    }
}

// Without a budget, the title and the no-cap sentence both name the app, the badge and today's row
// are hidden, and a given warning still gets a row. With no warnings, the Turkish block hides the
// warnings container.
TEST(VexoAppBudgetSummaryBlock, WithoutABudgetTheSentenceNamesTheAppAndWarningsStillShow)
{
    Summary block("VexoTresk", std::nullopt, {summaryWarning("warning", "Low balance")}, VexoLanguage::en);
    renderCredits(block, 320);
    EXPECT_EQ(labelText(block, "title"), "VexoTresk Spending");
    EXPECT_TRUE(block.findChild<QWidget*>("badge")->isHidden());
    EXPECT_EQ(labelText(block, "noCapText"), "No spending cap configured for VexoTresk yet.");
    EXPECT_TRUE(block.findChild<QWidget*>("todayRow")->isHidden());
    EXPECT_EQ(block.findChildren<QWidget*>("warningRow").size(), 1);
    EXPECT_FALSE(block.findChild<QWidget*>("warnings")->isHidden());

    Summary turkish("VexoTresk", std::nullopt, {}, VexoLanguage::tr);
    EXPECT_EQ(labelText(turkish, "noCapText"), "VexoTresk için henüz harcama limiti tanımlanmadı.");
    EXPECT_EQ(labelText(turkish, "title"), "VexoTresk Harcaması");
    EXPECT_TRUE(turkish.findChild<QWidget*>("warnings")->isHidden());
}

// A daily limit of 0 makes today's row "No cap" with its bar hidden, even though a daily ratio is
// set. The month row computes 25 / 100 and its bar reads 0.25. The badge's accessible name carries
// the badge text.
TEST(VexoAppBudgetSummaryBlock, BadgeAndRowsFromTheBudget)
{
    VexoAppBudgetStatus budget;
    budget.app = "VexoTresk";
    budget.dailyLimitCredits = 0;
    budget.dailyRatio = 0.5;
    budget.spentTodayCredits = 2;
    budget.monthlyLimitCredits = 100;
    budget.spentMonthCredits = 25;
    budget.exceeded = true;
    budget.nearLimit = true;
    Summary block("VexoTresk", budget, {}, VexoLanguage::en);
    renderCredits(block, 320);
    const auto* badge = block.findChild<QWidget*>("badge");
    EXPECT_FALSE(badge->isHidden());
    // Both flags: only the stronger badge.
    EXPECT_EQ(badge->accessibleName(), "Cap Reached");
    // Clearing exceeded leaves only nearLimit set, so the Turkish block shows the near-limit
    // badge.
    budget.exceeded = false;
    Summary near("VexoTresk", budget, {}, VexoLanguage::tr);
    EXPECT_EQ(near.findChild<QWidget*>("badge")->accessibleName(), "Limite Yakın");
    const auto* today = block.findChild<QWidget*>("todayRow");
    EXPECT_EQ(labelText(*today, "label"), "Today");
    EXPECT_EQ(labelText(*today, "amount"), "2 cr \u00B7 No cap");
    EXPECT_TRUE(today->findChild<QWidget*>("bar")->isHidden());
    const auto* month = block.findChild<QWidget*>("monthRow");
    EXPECT_EQ(labelText(*month, "label"), "This Month");
    EXPECT_EQ(labelText(*month, "amount"), "25 / 100 cr (25%)");
    EXPECT_FALSE(month->findChild<QWidget*>("bar")->isHidden());
    EXPECT_DOUBLE_EQ(month->findChild<VexoCompactProgressBar*>("bar")->ratio(), 0.25);

    Summary turkish("VexoTresk", budget, {}, VexoLanguage::tr);
    EXPECT_EQ(labelText(*turkish.findChild<QWidget*>("todayRow"), "label"), "Bugün");
    EXPECT_EQ(labelText(*turkish.findChild<QWidget*>("monthRow"), "label"), "Bu Ay");
}

// Severity is matched without regard to case but without trimming. "critical " with a trailing
// space and any other value, including empty, get the warning tone.
TEST(VexoAppBudgetSummaryBlock, SeverityDecidesTheToneWhateverItsCase)
{
    const struct {
        const char* severity;
        bool critical;
    } cases[] = {{"critical", true}, {"CRITICAL", true}, {"CriTical", true},
                 {"warning", false}, {"info", false},     {"", false}, {"critical ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.severity);
        Summary block("VexoTresk", std::nullopt, {summaryWarning(c.severity, "Cap near")}, VexoLanguage::en);
        renderCredits(block, 320);
        auto* row = block.findChild<QWidget*>("warningRow");
        ASSERT_TRUE(row);
        // Drawing the row over the known ground colour lets the translucent fill be compared with
        // a computed blend of the tone at 14%.
        const QImage image = vexo::test::renderOver(*row, creditsGround());
        const QColor tone = c.critical ? VexoGlassTokens::danger() : VexoGlassTokens::warning();
        // The fill inside the border, and the symbol's middle.
        EXPECT_TRUE(pixelNear(image, {4, row->height() / 2}, over(creditsGround(), tone, 0.14), 4));
        // The symbol is drawn in the tone; only the octagon fills the middle of its left edge.
        const auto* symbol = row->findChild<QWidget*>("symbol");
        // The image covers the whole row, so the symbol's origin is mapped into row coordinates
        // before its pixels are sampled.
        const QPoint origin = symbol->mapTo(row, QPoint(0, 0));
        // Scans the symbol's area for any pixel within 6 of the tone and stops at the first one
        // found.
        bool toneFound = false;
        for (int y = 0; y < symbol->height() && !toneFound; ++y) {
            for (int x = 0; x < symbol->width() && !toneFound; ++x) {
                toneFound = pixelNear(image, origin + QPoint(x, y), tone, 6);
            }
        }
        EXPECT_TRUE(toneFound);
        // A wide tolerance of 60 is used here, so this sample tests only whether shape colour
        // covers the left edge, not the exact shade.
        const QPoint leftEdge = origin + QPoint(1, symbol->height() / 2);
        EXPECT_EQ(static_cast<bool>(pixelNear(image, leftEdge, tone, 60)), c.critical);
    }
}

// Markup in a warning message or in the app name is shown literally: both labels use plain text
// format. At width 260 the message must wrap to more than two lines.
TEST(VexoAppBudgetSummaryBlock, MessagesAreShownAsWrittenAndWrapped)
{
    const std::string message = "<b>Daily cap</b> reached: requests from VexoTresk are refused until the day ends "
                                "in your time zone.";
    Summary block("<i>App</i>", std::nullopt, {summaryWarning("warning", message)}, VexoLanguage::en);
    renderCredits(block, 260);
    const auto* label = block.findChild<QLabel*>("message");
    EXPECT_EQ(label->text().toStdString(), message);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(block.findChild<QLabel*>("title")->textFormat(), Qt::PlainText);
    EXPECT_GT(label->height(), 2 * QFontMetrics(label->font()).height());
}

// The block is built from the store's getters after sign-in. The daily 8.5 / 10 shows as 85%.
TEST(VexoAppBudgetSummaryBlock, ShowsTheStoresBudgetAndWarningsAndUpdatesInPlace)
{
    vexo::test::CreditsBench bench;
    ASSERT_TRUE(bench.signIn(R"({"available_micros":5000000,"current_app_budget":{"app":"VexoTresk",
        "daily_limit_credits":10,"spent_today_credits":8.5,"monthly_limit_credits":200,"spent_month_credits":20,
        "near_limit":true},"budget_warnings":[{"kind":"daily","severity":"warning","message":"85% of today's cap used."}]})"));
    const auto& store = *bench.store;
    Summary block(store.currentAppName(), store.currentAppBudget(), store.budgetWarnings(), VexoLanguage::en);
    renderCredits(block, 320);
    EXPECT_EQ(labelText(block, "title"), "VexoTresk Spending");
    EXPECT_EQ(labelText(*block.findChild<QWidget*>("todayRow"), "amount"), "8.5 / 10 cr (85%)");
    const QWidget* firstRow = block.findChild<QWidget*>("warningRow");

    block.setContent(store.currentAppName(), store.currentAppBudget(), store.budgetWarnings());
    // Same pointer: passing unchanged content keeps the existing warning row instead of rebuilding
    // it.
    EXPECT_EQ(block.findChild<QWidget*>("warningRow"), firstRow);
    // With no budget and no warnings, every warning row is removed and the no-cap sentence is
    // shown again.
    block.setContent("VexoTresk", std::nullopt, {});
    EXPECT_TRUE(block.findChildren<QWidget*>("warningRow").empty());
    EXPECT_FALSE(block.findChild<QWidget*>("noCapText")->isHidden());
}

TEST(VexoAppBudgetSummaryBlock, Goldens)
{
    VexoAppBudgetStatus near;
    near.app = "VexoTresk";
    near.dailyLimitCredits = 10;
    near.spentTodayCredits = 8.5;
    near.monthlyLimitCredits = 200;
    near.spentMonthCredits = 36.25;
    near.nearLimit = true;

    // A copy of near with today past the cap (ratio 1.04, exceeded) and no monthly limit, so the
    // month row shows 1234.6 with no cap.
    VexoAppBudgetStatus reached = near;
    reached.spentTodayCredits = 10.4;
    reached.dailyRatio = 1.04;
    reached.exceeded = true;
    reached.monthlyLimitCredits = std::nullopt;
    reached.spentMonthCredits = 1234.6;
    const std::vector<VexoBudgetWarning> warnings = {
        summaryWarning("critical", "VexoTresk reached its daily cap; AI requests are paused until tomorrow."),
        summaryWarning("warning", "Balance is below 2,000 credits."),
    };

    const struct {
        const char* name;
        std::optional<VexoAppBudgetStatus> budget;
        std::vector<VexoBudgetWarning> warnings;
        VexoLanguage language;
    } cases[] = {
        {"summary-no-budget", std::nullopt, {}, VexoLanguage::en},
        {"summary-near-cap", near, {}, VexoLanguage::en},
        {"summary-cap-reached-warnings", reached, warnings, VexoLanguage::en},
        {"summary-turkish", near, {summaryWarning("warning", "Günlük limitin %85'i kullanıldı.")}, VexoLanguage::tr},
    };
    // Every case renders at width 320 and is compared with the golden of the same name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Summary block("VexoTresk", c.budget, c.warnings, c.language);
        EXPECT_TRUE(vexo::test::matchesGolden(renderCredits(block, 320), kSummaryGoldens, c.name, kSummaryOutput));
    }
}

} // namespace
