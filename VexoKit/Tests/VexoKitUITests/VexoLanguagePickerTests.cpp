/*
 * Tests the language picker combo box, the compact language menu button and the helpers that set a
 * widget's layout direction and locale, all against a system whose language is German. Each
 * fixture case sets the stored preference back to following the system before and after it runs,
 * so no case starts with another case's stored choice. The picker's rows are a system entry, a
 * divider and then one row per language, with the language's raw value held as item data. A choice
 * writes the stored preference, updates the picker's state object and hands the resolved language
 * to the owner's callback. A preference changed while a control is hidden is picked up on its next
 * show.
 */
#include <gtest/gtest.h>

#include "DesignTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"

namespace {

using vexo::test::EnvironmentOverride;

// A German system; the stored preference starts as "system" in the run's own defaults.
class LanguageControls : public ::testing::Test {
protected:
    // Member initialisation sets LANGUAGE before SetUp and before any picker is built, so the
    // system entry resolves to German, as the "Deutsch" texts below expect.
    EnvironmentOverride systemLanguages{"LANGUAGE", "de"};

    // Several cases store an explicit language ("tr" at 85 and 99). Without this reset a later
    // case would start not following the system, and its index-0 and "system" expectations would
    // fail.
    void SetUp() override { VexoLanguages::setFollowSystem(); }
    void TearDown() override { VexoLanguages::setFollowSystem(); }

    // Rows are found by their item data, not by position, because the language rows are ordered by
    // English name. QComboBox::findData gives -1 when no row holds that raw value.
    static int rowOf(const VexoLanguagePicker& picker, VexoLanguage language)
    {
        return picker.comboBox()->findData(QString::fromStdString(VexoLanguages::rawValue(language)));
    }
};

// Counts a state's change signals.
struct ChangeCount {
    int count = 0;
    // The lambda captures this, so a ChangeCount must stay where it was built for as long as the
    // state can emit.
    explicit ChangeCount(VexoLanguagePickerState& state)
    {
        QObject::connect(&state, &VexoLanguagePickerState::isFollowingSystemChanged, [this] { ++count; });
    }
};

struct Chosen {
    std::vector<VexoLanguage> languages;
    // The returned function captures this. The Chosen must outlive every picker or button that
    // holds the callback, which declaration order ensures in each test.
    std::function<void(VexoLanguage)> callback()
    {
        return [this](VexoLanguage language) { languages.push_back(language); };
    }
};

TEST_F(LanguageControls, PickerEntriesInEnglishOrder)
{
    VexoLanguagePicker picker(std::nullopt, VexoLanguage::en, true, nullptr);
    const QComboBox* combo = picker.comboBox();
    // 39 rows: the system entry, the divider and 37 languages.
    ASSERT_EQ(combo->count(), 39);
    EXPECT_EQ(combo->itemText(0), "System Language (\u2068Deutsch\u2069)");
    EXPECT_TRUE(combo->itemText(1).isEmpty()); // the divider
    const char* expected[] = {
        "Arabic", "Azerbaijani", "Bulgarian", "Catalan", "Chinese (Simplified)", "Chinese (Traditional)", "Croatian",
        "Czech", "Danish", "Dutch", "English", "Finnish", "French", "German", "Greek", "Hebrew", "Hindi", "Hungarian",
        "Indonesian", "Italian", "Japanese", "Korean", "Malay", "Norwegian Bokmål", "Persian", "Polish",
        "Portuguese (Brazil)", "Portuguese (Portugal)", "Romanian", "Russian", "Slovak", "Spanish", "Swedish", "Thai",
        "Turkish", "Ukrainian", "Vietnamese",
    };
    // Indexes 0…36 of expected map to rows 2…38, past the system entry and the divider.
    for (int i = 0; i < 37; ++i) {
        const auto language = VexoLanguages::fromRawValue(combo->itemData(i + 2).toString().toStdString());
        ASSERT_TRUE(language);
        EXPECT_EQ(VexoLanguages::englishName(*language), expected[i]) << "row " << i + 2;
        QString shown = combo->itemText(i + 2);
        EXPECT_TRUE(shown.startsWith(QChar(0x2068)));
        EXPECT_EQ(shown.remove(QChar(0x2068)).remove(QChar(0x2069)).toStdString(),
                  VexoLanguages::displayName(*language));
    }
    EXPECT_EQ(combo->itemText(rowOf(picker, VexoLanguage::de)), "\u2068Deutsch\u2069 (German)");
    // When the native and English names are the same, no English name is added in parentheses.
    EXPECT_EQ(combo->itemText(rowOf(picker, VexoLanguage::en)), "\u2068English\u2069");
    EXPECT_EQ(combo->itemText(rowOf(picker, VexoLanguage::ar)), "\u2068\u0627\u0644\u0639\u0631\u0628\u064A\u0629\u2069 (Arabic)");
    EXPECT_EQ(picker.titleLabel()->text(), "Language");
    EXPECT_FALSE(picker.titleLabel()->isHidden());

    // The first argument replaces the "Language" title. The second sets the language of the
    // picker's own texts: the system entry's label is Turkish, while the system language is still
    // named in its own language.
    VexoLanguagePicker turkish(QString("Arayüz"), VexoLanguage::tr, true, nullptr);
    EXPECT_EQ(turkish.comboBox()->itemText(0), "Sistem Dili (\u2068Deutsch\u2069)");
    EXPECT_EQ(turkish.titleLabel()->text(), "Arayüz");
}

TEST_F(LanguageControls, PickerShowsTheSystemEntryOrTheOwnersLanguage)
{
    VexoLanguagePicker following(std::nullopt, VexoLanguage::de, true, nullptr);
    EXPECT_TRUE(following.state().isFollowingSystem());
    // Following the system shows the system entry, row 0.
    EXPECT_EQ(following.comboBox()->currentIndex(), 0);

    // Stored before the picker is built, so the constructor reads an explicit preference.
    VexoLanguages::setCurrent(VexoLanguage::tr);
    VexoLanguagePicker stored(std::nullopt, VexoLanguage::tr, true, nullptr);
    EXPECT_FALSE(stored.state().isFollowingSystem());
    EXPECT_EQ(stored.comboBox()->currentIndex(), rowOf(stored, VexoLanguage::tr));
    EXPECT_EQ(stored.comboBox()->currentText(), "\u2068Türkçe\u2069 (Turkish)");
}

TEST_F(LanguageControls, ChoicesStoreThePreferenceAndTellTheOwner)
{
    Chosen chosen;
    VexoLanguagePicker picker(std::nullopt, VexoLanguage::en, true, chosen.callback());
    ChangeCount followChanges(picker.state());

    // An explicit language: stored, no longer following, reported.
    emit picker.comboBox()->activated(rowOf(picker, VexoLanguage::tr));
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "tr");
    EXPECT_FALSE(picker.state().isFollowingSystem());
    EXPECT_EQ(chosen.languages, std::vector<VexoLanguage>{VexoLanguage::tr});

    // The system entry: "system" stays stored even when the owner applies the language it is handed.
    Chosen owner;
    // This owner applies what it is handed with setCurrent. The asserts below show the stored code
    // still reads "system" afterwards.
    VexoLanguagePicker applying(std::nullopt, VexoLanguage::tr, true, [&](VexoLanguage language) {
        owner.languages.push_back(language);
        VexoLanguages::setCurrent(language);
    });
    // Row 0 resolves the system language from LANGUAGE=de, so the owner receives de.
    applying.choose(0);
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "system");
    EXPECT_EQ(VexoLanguages::current(), VexoLanguage::de);
    EXPECT_EQ(owner.languages, std::vector<VexoLanguage>{VexoLanguage::de});
    EXPECT_TRUE(applying.state().isFollowingSystem());
    EXPECT_EQ(applying.comboBox()->currentIndex(), 0);

    // None of the system's languages is one of ours: English.
    EnvironmentOverride unknown("LANGUAGE", "xx");
    // LC_ALL=C leaves no locale language to fall back on either. Both overrides last until the end
    // of the test.
    EnvironmentOverride noLocale("LC_ALL", "C");
    Chosen fallback;
    VexoLanguagePicker other(std::nullopt, VexoLanguage::fr, true, fallback.callback());
    other.choose(0);
    EXPECT_EQ(fallback.languages, std::vector<VexoLanguage>{VexoLanguage::en});

    // The divider is no choice.
    picker.choose(1);
    // Still the one tr choice from 99. followChanges, attached to the first picker, saw only that
    // one switch away from following the system.
    EXPECT_EQ(chosen.languages.size(), 1u);
    EXPECT_EQ(followChanges.count, 1);
}

TEST_F(LanguageControls, APreferenceChangedElsewhereShowsOnTheNextShow)
{
    VexoLanguagePicker picker(std::nullopt, VexoLanguage::en, true, nullptr);
    ChangeCount changes(picker.state());
    picker.show();
    // Showing with an unchanged preference emits no change.
    EXPECT_EQ(changes.count, 0);
    picker.hide();
    VexoLanguages::setCurrent(VexoLanguage::fr);
    // Changed while hidden: the state stays stale until the next show.
    EXPECT_TRUE(picker.state().isFollowingSystem());
    picker.show();
    EXPECT_FALSE(picker.state().isFollowingSystem());
    // Not following the system, the combo shows the owner's language given at construction (en),
    // not the stored fr.
    EXPECT_EQ(picker.comboBox()->currentIndex(), rowOf(picker, VexoLanguage::en));
    picker.hide();
    picker.show();
    // The second show finds nothing new, so the count stays at the single change.
    EXPECT_EQ(changes.count, 1);

    VexoLanguageMenuButton button(VexoLanguage::en, nullptr);
    button.show();
    button.hide();
    VexoLanguages::setFollowSystem();
    button.show();
    EXPECT_TRUE(button.state().isFollowingSystem());
}

TEST_F(LanguageControls, PickerWithoutTitleKeepsItsWidthBetween190And260)
{
    VexoLanguagePicker picker(std::nullopt, VexoLanguage::en, false, nullptr);
    EXPECT_TRUE(picker.titleLabel()->isHidden());
    // The three widths lie below, inside and above the 190…260 range the combo must keep.
    for (const int width : {120, 230, 600}) {
        picker.resize(width, 30);
        vexo::test::renderOver(picker, Qt::black);
        EXPECT_GE(picker.comboBox()->width(), 190) << width;
        EXPECT_LE(picker.comboBox()->width(), 260) << width;
    }
}

TEST_F(LanguageControls, MenuButtonCodesChecksAndLook)
{
    // Portuguese (Portugal) and Chinese (Traditional) carry a region suffix, while Portuguese
    // (Brazil) shows only "PT".
    const struct {
        VexoLanguage language;
        const char* code;
    } codes[] = {{VexoLanguage::ptPT, "PT-PT"}, {VexoLanguage::zhHant, "ZH-TW"}, {VexoLanguage::nb, "NB"},
                 {VexoLanguage::ptBR, "PT"}, {VexoLanguage::en, "EN"}};
    for (const auto& c : codes) {
        EXPECT_EQ(VexoLanguageMenuButton(c.language, nullptr).shownCode(), c.code);
    }

    Chosen chosen;
    VexoLanguageMenuButton button(VexoLanguage::en, chosen.callback());
    EXPECT_EQ(button.toolTip(), "Language");
    EXPECT_EQ(button.popupMode(), QToolButton::InstantPopup);
    // Collects the data tags of checked actions. Exactly one is expected at a time.
    const auto checked = [&] {
        QStringList tags;
        for (QAction* action : button.languageMenu()->actions()) {
            if (action->isChecked()) {
                tags << action->data().toString();
            }
        }
        return tags;
    };
    EXPECT_EQ(button.languageMenu()->actions().first()->text(), "System Language (\u2068Deutsch\u2069)");
    EXPECT_EQ(checked(), QStringList{"system"});
    for (QAction* action : button.languageMenu()->actions()) {
        if (action->data().toString() == "tr") {
            action->trigger();
        }
    }
    EXPECT_EQ(chosen.languages, std::vector<VexoLanguage>{VexoLanguage::tr});
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "tr");
    button.setLanguage(VexoLanguage::tr); // the owner feeds the choice back
    // The check mark and the tooltip follow setLanguage; "Dil" is the Turkish tooltip.
    EXPECT_EQ(checked(), QStringList{"tr"});
    EXPECT_EQ(button.toolTip(), "Dil");
    // The first action is the system entry; triggering it stores "system" again.
    button.languageMenu()->actions().first()->trigger();
    EXPECT_EQ(checked(), QStringList{"system"});
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "system");

    // The capsule: surface2 inside, the subtle border at its edge, the ground outside.
    const QColor ground = VexoProductPalettes::groundStops(VexoProductPalette::deepViolet).middle;
    VexoLanguageMenuButton look(VexoLanguage::en, nullptr);
    look.resize(look.sizeHint());
    EXPECT_EQ(look.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    const QImage image = vexo::test::renderOver(look, ground);
    const QColor fill = vexo::test::over(ground, VexoGlassTokens::surface2());
    const int middle = look.width() / 2;
    // Pixel checks with a tolerance of 2: y=2 inside the capsule, y=0 on its top edge with the
    // border over the fill, and the corner (0,0) outside the rounded shape showing the ground.
    EXPECT_TRUE(vexo::test::pixelNear(image, {middle, 2}, fill, 2));
    EXPECT_TRUE(vexo::test::pixelNear(image, {middle, 0}, vexo::test::over(fill, VexoGlassTokens::borderSubtle()), 2));
    EXPECT_TRUE(vexo::test::pixelNear(image, {0, 0}, ground, 2));
    EXPECT_TRUE(vexo::test::matchesGolden(image, VEXO_GOLDEN_DIR, "language-menu-button", VEXO_TEST_OUTPUT_DIR));
}

TEST(LanguageEnvironment, RightToLeftOnlyForArabicPersianAndHebrew)
{
    // Every case is checked, so any right-to-left language other than ar, fa and he would fail
    // here.
    for (VexoLanguage language : VexoLanguages::allCases()) {
        const bool rtl = language == VexoLanguage::ar || language == VexoLanguage::fa || language == VexoLanguage::he;
        QWidget widget;
        vexoContentLayoutDirection(&widget, language);
        EXPECT_EQ(widget.layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight)
            << VexoLanguages::rawValue(language);
    }
    QWidget widget;
    // The locale follows the region for ptBR ("pt_BR"); for tr only the language is checked.
    vexoLocaleEnvironment(&widget, VexoLanguage::ptBR);
    EXPECT_EQ(widget.locale().name(), "pt_BR");
    vexoLocaleEnvironment(&widget, VexoLanguage::tr);
    EXPECT_EQ(widget.locale().language(), QLocale::Turkish);
}

} // namespace
