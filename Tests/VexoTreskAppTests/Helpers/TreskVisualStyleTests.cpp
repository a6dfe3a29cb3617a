// The application's colour tokens, the status colours and the status pill.
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include "Support/WindowTestSupport.h"
#include "TestSupport/Gui/ImageChecks.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace {

namespace Style = vexo::app::TreskVisualStyle;
using vexo::app::TreskStatusPill;

// Pins the five style tokens. Accent and cyan glow are checked against literal RGB values.
// Success, warning and danger are checked twice, once against VexoGlassTokens and once against
// literals, so a change in either the kit or this style fails here.
TEST(TreskVisualStyle, TokensAreOpaqueAndTheStatusOnesFollowTheKit)
{
    EXPECT_EQ(Style::accent(), QColor::fromRgb(92, 196, 255));
    EXPECT_EQ(Style::cyanGlow(), QColor::fromRgb(82, 240, 255));
    EXPECT_EQ(Style::success(), VexoGlassTokens::success());
    EXPECT_EQ(Style::warning(), VexoGlassTokens::warning());
    EXPECT_EQ(Style::danger(), VexoGlassTokens::danger());
    EXPECT_EQ(Style::success(), QColor::fromRgb(62, 230, 168));
    EXPECT_EQ(Style::warning(), QColor::fromRgb(255, 184, 77));
    EXPECT_EQ(Style::danger(), QColor::fromRgb(255, 100, 124));
    // Taking each token's address in the initializer list only compiles because every accessor
    // returns a reference. The loop then requires alpha 255 on all five tokens.
    for (const QColor* token : {&Style::accent(), &Style::cyanGlow(), &Style::success(), &Style::warning(),
                                &Style::danger()}) {
        EXPECT_EQ(token->alpha(), 255);
    }
    // Made once and shared.
    EXPECT_EQ(&Style::accent(), &Style::accent());
}

// Walks six DiffItemStatus values through diffColor and compares each result with its expected
// colour.
TEST(TreskVisualStyle, DiffColours)
{
    const struct {
        DiffItemStatus status;
        QColor expected;
    } cases[] = {
        {DiffItemStatus::onlyLeft, QColor::fromRgb(92, 196, 255)},
        {DiffItemStatus::onlyRight, QColor::fromRgb(169, 139, 255)},
        {DiffItemStatus::newerLeft, QColor::fromRgb(62, 230, 168)},
        {DiffItemStatus::newerRight, QColor::fromRgb(255, 184, 77)},
        {DiffItemStatus::differentContent, QColor::fromRgb(255, 100, 124)},
        {DiffItemStatus::identical, VexoGlassTokens::textMuted()},
    };
    // rawValue puts the status's underlying value into the failure message, so a mismatch names
    // the case that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(Style::diffColor(c.status), c.expected) << rawValue(c.status);
    }
    // The two one-sided statuses must differ. onlyRight is the kit's accentViolet, which the table
    // above fixes at (169, 139, 255).
    EXPECT_NE(Style::diffColor(DiffItemStatus::onlyLeft), Style::diffColor(DiffItemStatus::onlyRight));
    EXPECT_EQ(Style::diffColor(DiffItemStatus::onlyRight), VexoGlassTokens::accentViolet());
    // The muted text colour, which reads at 4.5:1 on the glass.
    EXPECT_EQ(Style::diffColor(DiffItemStatus::identical), VexoGlassTokens::textMuted());
}

// Walks eight GitFileStatus values through gitColor. clean maps to fully transparent black.
// conflicted and deleted share one colour.
TEST(TreskVisualStyle, GitColours)
{
    const struct {
        GitFileStatus status;
        QColor expected;
    } cases[] = {
        {GitFileStatus::conflicted, QColor::fromRgb(255, 100, 124)},
        {GitFileStatus::modified, QColor::fromRgb(255, 184, 77)},
        {GitFileStatus::added, QColor::fromRgb(62, 230, 168)},
        {GitFileStatus::renamed, QColor::fromRgb(124, 164, 255)},
        {GitFileStatus::deleted, QColor::fromRgb(255, 100, 124)},
        {GitFileStatus::untracked, QColor::fromRgb(82, 240, 255)},
        {GitFileStatus::ignored, VexoGlassTokens::textMuted()},
        {GitFileStatus::clean, QColor(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Style::gitColor(c.status), c.expected) << rawValue(c.status);
    }
    // The table's equality already fixes these values. These lines state the rules on their own:
    // clean has zero alpha, and ignored keeps some alpha.
    EXPECT_EQ(Style::gitColor(GitFileStatus::clean).alpha(), 0);
    EXPECT_GT(Style::gitColor(GitFileStatus::ignored).alpha(), 0);
    EXPECT_EQ(Style::gitColor(GitFileStatus::conflicted), Style::gitColor(GitFileStatus::deleted));
    EXPECT_EQ(Style::gitColor(GitFileStatus::conflicted), Style::danger());
}

// The width is ceil(14 + advance of the text in the 10.5 demibold monospaced font). A symbol adds
// 13 + 4. For example, an advance of 50.3 gives ceil(64.3) = 65 without a symbol and ceil(81.3) =
// 82 with one.
TEST(TreskStatusPill, WithoutASymbolItIsTheTextAndItsPaddingOnly)
{
    TreskStatusPill pill(QStringLiteral("COPY 1"), Style::accent());
    const double text = QFontMetricsF(vexoMonospacedFont(10.5, QFont::DemiBold)).horizontalAdvance("COPY 1");
    EXPECT_EQ(pill.sizeHint().width(), static_cast<int>(std::ceil(14 + text)));
    TreskStatusPill withSymbol(QStringLiteral("COPY 1"), Style::accent(), QStringLiteral("circle"));
    EXPECT_EQ(withSymbol.sizeHint().width(), static_cast<int>(std::ceil(14 + text + 13 + 4)));

    // The pill is rendered at its size hint over black. On the middle row, x = 6 lies between the
    // capsule's left edge and the first letter. There the expected colour is the accent at 16 %
    // over black, within 4.
    pill.resize(pill.sizeHint());
    const QImage image = vexo::app::test::renderWindowPart(pill, Qt::black);
    // Nothing but the fill between the capsule's left edge and the first letter.
    const QColor fill = vexo::app::test::windowColorOver(Qt::black, Style::accent(), 0.16);
    const int middle = image.height() / 2;
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(6, middle), fill, 4));
}

TEST(TreskStatusPill, FillAndBorderTakeThePillsColour)
{
    // The expected border stacks two blends. First comes the warning colour at 0.16 over black,
    // then the warning colour at 0.35 × 0.8 = 0.28 over that. Tolerance 12 allows for the thin,
    // antialiased stroke.
    TreskStatusPill pill(QStringLiteral("CUT 3"), Style::warning());
    pill.resize(pill.sizeHint());
    const QImage image = vexo::app::test::renderWindowPart(pill, Qt::black);
    const int middle = image.height() / 2;
    // The border, 0.8 wide at 35 % over the 16 % fill, on the capsule's top edge above the text.
    const QColor border = vexo::app::test::windowColorOver(
        vexo::app::test::windowColorOver(Qt::black, Style::warning(), 0.16), Style::warning(), 0.35 * 0.8);
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(image.width() / 2, 0), border, 12));
    // Outside the capsule's round ends the ground shows.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(0, 0), Qt::black, 6));
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(4, middle), vexo::app::test::windowColorOver(
                                                                         Qt::black, Style::warning(), 0.16), 4));
}

// A state with the same text keeps the size hint but takes the new colour. The longer "CUT 12"
// must widen the pill. Omitting the symbol leaves symbol() empty.
TEST(TreskStatusPill, ANewStateResizesOnlyWhenItsContentChanges)
{
    TreskStatusPill pill(QStringLiteral("CUT 3"), Style::warning());
    const QSize before = pill.sizeHint();
    pill.setState(QStringLiteral("CUT 3"), Style::accent());
    EXPECT_EQ(pill.sizeHint(), before);
    EXPECT_EQ(pill.color(), Style::accent());
    pill.setState(QStringLiteral("CUT 12"), Style::accent());
    EXPECT_GT(pill.sizeHint().width(), before.width());
    EXPECT_EQ(pill.text(), QStringLiteral("CUT 12"));
    EXPECT_FALSE(pill.symbol().has_value());
}

// Each pill is compared with its stored golden under its case name. It is then scaled four times
// into a three-column contact sheet. The sheet is only kept, never compared.
TEST(TreskStatusPill, Goldens)
{
    const struct {
        const char* name;
        QString text;
        QColor color;
        std::optional<QString> symbol;
    } cases[] = {
        {"status-pill-copy", QStringLiteral("COPY 1"), Style::accent(), std::nullopt},
        {"status-pill-cut", QStringLiteral("CUT 3"), Style::warning(), std::nullopt},
        {"status-pill-symbol", QStringLiteral("DIFFERENT"), Style::diffColor(DiffItemStatus::differentContent),
         QStringLiteral("exclamationmark.triangle.fill")},
    };
    std::vector<vexo::test::SheetCell> cells;
    for (const auto& c : cases) {
        // std::nullopt builds a pill without a symbol. The third case passes a symbol name and
        // uses the differentContent colour.
        TreskStatusPill pill(c.text, c.color, c.symbol);
        pill.resize(pill.sizeHint());
        const QImage image = vexo::app::test::renderWindowPart(pill);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QString::fromLatin1(c.name)));
        cells.push_back({image.scaled(image.size() * 4), QString::fromLatin1(c.name)});
    }
    vexo::app::test::keepWindowPicture(
        vexo::test::contactSheet(cells, 3, vexo::app::test::windowTestGround(), Qt::white, 360, 20),
        QStringLiteral("status-pill-sheet"));
}

} // namespace
