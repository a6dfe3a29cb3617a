// The feedback button in both looks: its texts in its own language, the address it hands to the desktop
// through the real feedback service, how it is reached, and its pictures.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "DesignTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VersionSheetTestSupport.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"

namespace {

using vexo::test::EnvironmentOverride;
using vexo::test::versionsheet::OpenedAddresses;
using vexo::test::versionsheet::pressThroughAccessibility;
using vexo::test::versionsheet::pumpFor;

// Shared by the tests below; its first part is expected back in the opened address as
// version=2.1.0, while the build number "57" is never checked there.
const VexoAppVersion kFbbVersion{"2.1.0", "57"};

// Builds a feature-kind button named "Vexo Tresk" in the given language and look. It sizes the
// widget to its hint and activates the layout so the inner button has real geometry, which the
// clicks at rect().center() need to land on it.
std::unique_ptr<VexoFeedbackButton> fbbMake(VexoLanguage language, VexoFeedbackButtonStyle style,
                                                   std::optional<std::string> base = std::nullopt)
{
    auto button = std::make_unique<VexoFeedbackButton>("Vexo Tresk", kFbbVersion, VexoFeedbackKind::feature, language,
                                                       style, std::move(base));
    button->resize(button->sizeHint());
    button->layout()->activate();
    return button;
}

TEST(VexoFeedbackButton, KeepsWhatItWasMadeWith)
{
    // Each of the six constructor arguments reads back unchanged; the base given as a plain string
    // comes back wrapped in an optional.
    VexoFeedbackButton button("VexoTresk", kFbbVersion, VexoFeedbackKind::bug, VexoLanguage::de,
                              VexoFeedbackButtonStyle::compactIcon, std::string("https://x.test"));
    EXPECT_EQ(button.appName(), "VexoTresk");
    EXPECT_EQ(button.version(), kFbbVersion);
    EXPECT_EQ(button.kind(), VexoFeedbackKind::bug);
    EXPECT_EQ(button.language(), VexoLanguage::de);
    EXPECT_EQ(button.buttonStyle(), VexoFeedbackButtonStyle::compactIcon);
    EXPECT_EQ(button.baseURL(), std::optional<std::string>("https://x.test"));
}

TEST(VexoFeedbackButton, ATurkishButtonInAnEnglishProcessSpeaksTurkishAndOpensTheTurkishForm)
{
    EnvironmentOverride base("VEXORA_FEEDBACK_BASE_URL", "https://feedback.test");
    // Precondition: the process must not already speak Turkish, or the texts below could come from
    // the process language rather than from the button's own.
    ASSERT_NE(VexoLanguages::current(), VexoLanguage::tr);
    // Collects every address the buttons hand to the desktop while it lives; each case reads it
    // through opened.urls.
    OpenedAddresses opened;
    const auto pill = fbbMake(VexoLanguage::tr, VexoFeedbackButtonStyle::labeledPill);
    EXPECT_EQ(pill->button()->text().toStdString(), "Geri Bildirim & Fikir Gönder");
    EXPECT_EQ(pill->button()->toolTip().toStdString(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    const auto icon = fbbMake(VexoLanguage::tr, VexoFeedbackButtonStyle::compactIcon);
    EXPECT_EQ(icon->button()->toolTip().toStdString(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    EXPECT_EQ(icon->button()->accessibleName().toStdString(), "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    // The compact look carries no text; its words reach the user only through the tooltip and the
    // accessible name.
    EXPECT_TRUE(icon->button()->text().isEmpty());

    QTest::mouseClick(pill->button(), Qt::LeftButton, {}, pill->button()->rect().center());
    ASSERT_EQ(opened.urls.size(), 1u);
    // The Turkish language picks both the "tr" segment and the Turkish page name "geri-bildirim";
    // the feature kind becomes type=feature.
    EXPECT_TRUE(opened.urls[0].starts_with("https://feedback.test/tr/geri-bildirim?type=feature&source=desktop_app"))
        << opened.urls[0];
    // "Vexo Tresk" turns into app=vexotresk: lower case with the space dropped.
    EXPECT_NE(opened.urls[0].find("&app=vexotresk&version=2.1.0"), std::string::npos) << opened.urls[0];
}

TEST(VexoFeedbackButton, EnglishTextsAndAnotherLanguageTakeTheLookupWithoutKey)
{
    const auto english = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::labeledPill);
    EXPECT_EQ(english->button()->text().toStdString(), "Send Feedback & Ideas");
    EXPECT_EQ(english->button()->toolTip().toStdString(), "Listening to you — Report a bug or share an idea");
    const auto german = fbbMake(VexoLanguage::de, VexoFeedbackButtonStyle::labeledPill);
    EXPECT_EQ(german->button()->text().toStdString(),
              vexoText("Send Feedback & Ideas", "Geri Bildirim & Fikir Gönder", VexoLanguage::de));
    EXPECT_EQ(german->button()->toolTip().toStdString(),
              vexoText("Listening to you — Report a bug or share an idea",
                       "Sizi dinliyoruz — Hata bildir veya fikir paylaş", VexoLanguage::de));
}

TEST(VexoFeedbackButton, ClicksAndTheAccessibilityActionOpenTheSameAddress)
{
    EnvironmentOverride base("VEXORA_FEEDBACK_BASE_URL", "https://feedback.test");
    OpenedAddresses opened;
    const auto icon = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::compactIcon);
    const auto pill = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::labeledPill);
    // The first two presses are mouse clicks, and the third goes through the accessibility action.
    QTest::mouseClick(icon->button(), Qt::LeftButton, {}, icon->button()->rect().center());
    QTest::mouseClick(pill->button(), Qt::LeftButton, {}, pill->button()->rect().center());
    ASSERT_TRUE(pressThroughAccessibility(icon->button()));
    // pumpFor keeps waiting until all three addresses have arrived, so the accessibility press
    // need not be handled at once.
    ASSERT_TRUE(pumpFor([&] { return opened.urls.size() == 3; }));
    EXPECT_TRUE(opened.urls[0].starts_with("https://feedback.test/en/feedback?type=feature")) << opened.urls[0];
    // The icon click, the pill click and the accessibility action all give the same address.
    EXPECT_EQ(opened.urls[1], opened.urls[0]);
    EXPECT_EQ(opened.urls[2], opened.urls[0]);
}

TEST(VexoFeedbackButton, TheCompactIconAnswersInsideItsCapsuleOnly)
{
    OpenedAddresses opened;
    const auto icon = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::compactIcon);
    // (1, 1) is the corner of the 25 by 18 widget, outside the capsule's rounded end, so nothing
    // opens.
    QTest::mouseClick(icon->button(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(opened.urls.empty());
    // The centre lies inside the capsule; exactly one address follows.
    QTest::mouseClick(icon->button(), Qt::LeftButton, {}, icon->button()->rect().center());
    EXPECT_EQ(opened.urls.size(), 1u);
}

TEST(VexoFeedbackButton, NoBaseAndABlankBaseBothLeaveTheAddressToTheService)
{
    EnvironmentOverride base("VEXORA_FEEDBACK_BASE_URL", "https://feedback.test");
    OpenedAddresses opened;
    // No override and a whitespace-only override are treated alike: both fall back to the
    // environment's base, so the two addresses match.
    for (const std::optional<std::string>& override : {std::optional<std::string>(), std::optional<std::string>("  \n")}) {
        const auto icon = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::compactIcon, override);
        // Opens the form directly, without a click, so only the address logic is tested.
        icon->openFeedback();
    }
    ASSERT_EQ(opened.urls.size(), 2u);
    EXPECT_TRUE(opened.urls[0].starts_with("https://feedback.test/en/feedback?")) << opened.urls[0];
    EXPECT_EQ(opened.urls[1], opened.urls[0]);
}

TEST(VexoFeedbackButton, TheCompactIconIsSkippedByTab)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    auto* icon = new VexoFeedbackButton("VexoTresk", kFbbVersion, VexoFeedbackKind::feature, VexoLanguage::en,
                                        VexoFeedbackButtonStyle::compactIcon, std::nullopt);
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(icon);
    layout->addWidget(after);
    // The window must be shown and active before keyboard focus and Tab move between its widgets.
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    // With the icon's button set to NoFocus, Tab moves from the first field straight to the
    // second.
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    EXPECT_EQ(icon->button()->focusPolicy(), Qt::NoFocus);
    // A click does not take the focus either.
    QTest::mouseClick(icon->button(), Qt::LeftButton, {}, icon->button()->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), after);
}

TEST(VexoFeedbackButton, LanguageChangesReachTheTexts)
{
    const auto pill = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::labeledPill);
    // Changing the language on a live button redoes its texts without building it again.
    pill->setLanguage(VexoLanguage::tr);
    EXPECT_EQ(pill->language(), VexoLanguage::tr);
    EXPECT_EQ(pill->button()->text().toStdString(), "Geri Bildirim & Fikir Gönder");
}

TEST(VexoFeedbackButton, GoldensOfBothLooks)
{
    // The deep cobalt palette's middle stop is the ground under each picture, so the partly
    // see-through glass is compared the way it appears on screen.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepCobalt).middle;
    struct Case {
        VexoFeedbackButtonStyle style;
        VexoLanguage language;
        const char* name;
    };
    // One golden per look, plus a Turkish pill because its longer label changes the pill's width.
    for (const Case& c : {Case{VexoFeedbackButtonStyle::compactIcon, VexoLanguage::en, "feedback-compact"},
                          Case{VexoFeedbackButtonStyle::labeledPill, VexoLanguage::en, "feedback-pill-en"},
                          Case{VexoFeedbackButtonStyle::labeledPill, VexoLanguage::tr, "feedback-pill-tr"}}) {
        const auto button = fbbMake(c.language, c.style);
        EXPECT_TRUE(vexo::test::matchesGolden(vexo::test::renderOver(*button, ground), VEXO_GOLDEN_DIR, c.name,
                                              VEXO_TEST_OUTPUT_DIR));
    }
}

TEST(VexoFeedbackButton, TheCompactCapsuleIsFilledAndOutlinedWithTheTokens)
{
    // Over pure black the expected colours reduce to the tokens blended over black, which keeps
    // the checks independent of any palette.
    const QColor ground(0, 0, 0);
    const auto icon = fbbMake(VexoLanguage::en, VexoFeedbackButtonStyle::compactIcon);
    const QImage image = vexo::test::renderOver(*icon, ground);
    const QSize size = icon->size();
    // The compact capsule has a fixed 25 by 18 size, and the probe points below are placed from
    // it.
    EXPECT_EQ(size, QSize(25, 18));
    // Inside the capsule, clear of the symbol: surface2 over the ground.
    EXPECT_TRUE(vexo::test::pixelNear(image, QPoint(4, size.height() / 2),
                                      vexo::test::over(ground, VexoGlassTokens::surface2()), 4));
    // The top edge at the middle: the border over the fill.
    EXPECT_TRUE(vexo::test::pixelNear(
        image, QPoint(size.width() / 2, 0),
        vexo::test::over(vexo::test::over(ground, VexoGlassTokens::surface2()), VexoGlassTokens::borderSubtle()), 4));
}

} // namespace
