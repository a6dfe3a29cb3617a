// The settings sheet over a real model on the manual executor and lanes, its state file and the kit's defaults
// store under the test's home: what saves at once and what waits for "Done" or the window's dismissal, the
// view mode reaching only the shown panes' active tabs, the operation switches, the language picker, and the
// sheet's look in English and Turkish.
#include <QDialog>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Views/Sheets/SheetTestSupport.h"
#include "Support/AppTestModel.h"
#include "Support/StudioFixture.h"
#include "Support/ModelBridge.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Sheets/Settings/TreskSettingsSheetView.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace {

using vexo::app::TreskSettingsSheetView;
using vexo::viewmodel::Lane;
using vexo::viewmodel::TreskStudioViewModel;
using vexo::viewmodel::test::StudioFixture;
using SettingsSwitch = TreskSettingsSheetView::Switch;

// A system in `systemLanguage` (English by default) whose stored language preference starts as "system" in
// the test's own defaults; the settings say English.
struct SettingsSheetFixture {
    // Set before the studio is built and kept until after it is torn down, since members are
    // constructed in declaration order and destroyed in reverse: LANGUAGE holds systemLanguage for
    // the model's whole life.
    vexo::test::EnvironmentOverride systemLanguages;
    StudioFixture studio;
    // Counts the closed signals of every sheet made by makeSheet; a test expecting one Done reads
    // exactly 1 here.
    int closed = 0;

    // The order matters here. The stored preference is reset to follow the system before the
    // studio starts, and adjust sees the quiet state only after English is set, so a test can
    // still override any field. The final wait lets the startup writes finish, so a later
    // savedSettings compares against what the test itself changed.
    explicit SettingsSheetFixture(const std::function<void(TreskPersistedState&)>& adjust = {},
                                  const char* systemLanguage = "en")
        : systemLanguages("LANGUAGE", systemLanguage)
    {
        VexoLanguages::setFollowSystem();
        TreskPersistedState state = StudioFixture::quietState();
        state.settings.language = VexoLanguage::en;
        if (adjust) {
            adjust(state);
        }
        studio.start(state);
        studio.settle();
        model().waitForPendingWrites();
    }
    // Resets the stored preference again, so no explicit code a test picked, such as "tr", stays
    // in the defaults once the fixture ends.
    ~SettingsSheetFixture() { VexoLanguages::setFollowSystem(); }

    TreskStudioViewModel& model() { return *studio.model; }
    vexo::app::TreskModelSignals& modelSignals() { return bridge(model()); }
    // Called by modelSignals with the started model; every sheet made here is built over what it
    // returns.
    vexo::app::test::ModelBridge bridge;
    std::unique_ptr<TreskSettingsSheetView> makeSheet()
    {
        auto sheet = std::make_unique<TreskSettingsSheetView>(modelSignals());
        // The lambda captures the fixture by pointer, so the fixture must outlive each sheet it
        // makes; every test declares the fixture before the sheet, so the sheet goes first.
        QObject::connect(sheet.get(), &TreskSettingsSheetView::closed, [this] { ++closed; });
        // Laid out as on screen, the scroll area's content included, so clicks land on the switches.
        vexo::app::test::renderSheet(*sheet);
        return sheet;
    }
    // The settings as the state file holds them once every write asked for so far is done.
    TreskSettings savedSettings()
    {
        // Without this wait, a write queued by the last control could still be on its lane, and
        // the file would show the older settings.
        model().waitForPendingWrites();
        return studio.readState()->settings;
    }
};

// A click on the box's mark, as a user makes it (a check box takes clicks on its mark and its text only).
void clickSettingsSwitch(QCheckBox* box)
{
    // x = 6 lands on the indicator at the box's left edge, and y is the vertical middle (10 for a
    // 20-pixel-high box). The click therefore toggles the box the way a pointer would, rather than
    // landing on empty space past the text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

TEST(TreskSettingsSheet, DetailsListSwitchesOnlyTheShownPanesActiveTabsAndSavesAtOnce)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    // The default layout shows panes 0 and 1 side by side, so panes 2 and 3 are the hidden ones.
    // Grid is row 0 of the picker and list is row 1.
    ASSERT_EQ(*model.layoutMode, PaneLayoutMode::dualHorizontal);
    ASSERT_EQ(model.settings->defaultViewMode, ViewDisplayMode::grid);
    // Pane 0 gets a second tab, which becomes its active one; pane 2 is hidden by the layout.
    model.pane(0).addTab(VirtualLocation::local(fixture.studio.home));
    fixture.studio.settle();
    ASSERT_EQ(model.pane(0).tabs().size(), 2u);
    ASSERT_EQ(model.pane(0).activeTabID(), model.pane(0).tabs()[1].id);
    // Revisions are taken before the change: the shown pane 1 must relist exactly once, and the
    // hidden pane 2 not at all.
    const std::int64_t hiddenRevision = model.pane(2).tableRevision();
    const std::int64_t shownRevision = model.pane(1).tableRevision();
    auto sheet = fixture.makeSheet();
    EXPECT_EQ(sheet->viewModePicker()->currentIndex(), 0);

    // activated is the signal a user's pick raises, unlike setCurrentIndex, so emitting it drives
    // the same handler a choice from the popup would.
    emit sheet->viewModePicker()->activated(1);
    EXPECT_EQ(model.settings->defaultViewMode, ViewDisplayMode::list);
    EXPECT_EQ(model.pane(0).tabs()[1].viewMode, ViewDisplayMode::list);
    EXPECT_EQ(model.pane(0).tabs()[0].viewMode, ViewDisplayMode::grid) << "another tab of a shown pane";
    EXPECT_EQ(model.pane(1).activeTab().viewMode, ViewDisplayMode::list);
    EXPECT_EQ(model.pane(1).tableRevision(), shownRevision + 1);
    // The hidden panes' active tabs stay on grid, even though the default changed.
    for (int hidden : {2, 3}) {
        EXPECT_EQ(model.pane(hidden).activeTab().viewMode, ViewDisplayMode::grid) << hidden;
    }
    EXPECT_EQ(model.pane(2).tableRevision(), hiddenRevision);
    EXPECT_EQ(sheet->viewModePicker()->currentIndex(), 1);
    // Unlike the written-only controls of the next test, the view mode reaches the state file
    // without Done.
    EXPECT_EQ(fixture.savedSettings().defaultViewMode, ViewDisplayMode::list) << "saved at once";
}

TEST(TreskSettingsSheet, WrittenOnlyControlsReachTheStateFileWithDone)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    // Taken after the fixture's startup writes are done, so this is what the file holds before any
    // control is touched.
    const TreskSettings before = fixture.savedSettings();

    // Each written only: the model has it at once, the state file not, and no pane lists again.
    const std::vector<std::function<void()>> controls = {
        [&] { emit sheet->enterKeyPicker()->activated(1); },
        [&] { emit sheet->conflictPolicyPicker()->activated(2); },
        [&] { clickSettingsSwitch(sheet->askOnConflictBox()); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::compactRows)); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::fileExtensions)); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::browseArchives)); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::packagesInline)); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::autoFolderSizes)); },
        [&] { clickSettingsSwitch(sheet->switchBox(SettingsSwitch::confirmTrash)); },
    };
    // The controls run in sequence on one sheet, so each is compared with the settings the one
    // before it left. EXPECT_NE holds only because each control changes a different field.
    for (std::size_t index = 0; index < controls.size(); ++index) {
        const TreskSettings inMemory = model.settings.get();
        controls[index]();
        EXPECT_NE(model.settings.get(), inMemory) << index;
        // No write is even queued, and nothing waits on the user-initiated lane, which is where a
        // relisting pane would show up.
        EXPECT_EQ(fixture.studio.lanes->pendingWrites(), 0u) << index;
        EXPECT_EQ(fixture.savedSettings(), before) << "nothing is saved yet: " << index;
        EXPECT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 0u) << "no pane lists again: " << index;
    }
    const TreskSettings& now = model.settings.get();
    // Row 1 of the enter-key picker is classic rename, and row 2 of the conflict picker is
    // overwrite-if-newer. Each switch ends opposite to the value it started with.
    EXPECT_EQ(now.enterKeyBehavior, EnterKeyBehavior::classicMacRename);
    EXPECT_EQ(now.conflictPolicy, ConflictPolicy::overwriteIfNewer);
    EXPECT_FALSE(now.askOnConflict);
    EXPECT_TRUE(now.compactRowDensity);
    EXPECT_FALSE(now.showFileExtensions);
    EXPECT_FALSE(now.browseArchivesAsFolders);
    EXPECT_TRUE(now.treatPackagesAsFolders);
    EXPECT_TRUE(now.autoCalculateFolderSizes);
    EXPECT_FALSE(now.confirmBeforeDelete);
    EXPECT_EQ(sheet->enterKeyPicker()->currentIndex(), 1);
    EXPECT_EQ(sheet->conflictPolicyPicker()->currentIndex(), 2);
    EXPECT_TRUE(sheet->switchBox(SettingsSwitch::compactRows)->isChecked());

    // Done closes the sheet once and writes the model's settings; after that, file and model agree
    // field by field.
    QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
    EXPECT_EQ(fixture.closed, 1);
    EXPECT_EQ(fixture.savedSettings(), model.settings.get());
}

TEST(TreskSettingsSheet, TheWindowsOwnDismissalSavesLikeDone)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    // A signals object of its own, since the host is handed one directly and no sheet is made
    // through the fixture.
    vexo::app::TreskModelSignals modelSignals(model);
    QMainWindow window;
    window.resize(1100, 760);
    window.setCentralWidget(new QWidget);
    window.show();
    // The host is placed in the window's central widget. Setting showSettingsSheet is what makes
    // it open its dialog, which waitFor polls for.
    vexo::app::WindowSheetHost host(modelSignals, window.centralWidget());
    model.showSettingsSheet = true;
    ASSERT_TRUE(vexo::app::test::AppTestModel::waitFor([&] { return host.dialog() != nullptr; }));
    auto* sheet = vexo::app::test::hostedSheet<TreskSettingsSheetView>(host);
    ASSERT_NE(sheet, nullptr);

    emit sheet->enterKeyPicker()->activated(1);
    // Still the startup value, because the pick is only written to the model.
    EXPECT_EQ(fixture.savedSettings().enterKeyBehavior, EnterKeyBehavior::commanderOpen);
    // Escape rejects a QDialog, which is the window's own way of dismissing the sheet; processing
    // events then lets the host react.
    QTest::keyClick(host.dialog(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(*model.showSettingsSheet);
    EXPECT_EQ(host.dialog(), nullptr);
    // The dismissal saved the way Done does, so the file now holds the picked behaviour.
    EXPECT_EQ(fixture.savedSettings().enterKeyBehavior, EnterKeyBehavior::classicMacRename);
}

TEST(TreskSettingsSheet, GitBadgesOffAndOnReloadTheShownPanesAndSaveEachTime)
{
    // Git badges start on, so the loop turns them off and then back on.
    SettingsSheetFixture fixture([](TreskPersistedState& state) { state.settings.showGitBadges = true; });
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    QCheckBox* git = sheet->switchBox(SettingsSwitch::gitBadges);
    ASSERT_TRUE(git->isChecked());
    for (bool expected : {false, true}) {
        SCOPED_TRACE(expected);
        // Draining the lanes first means the count of two below belongs to this click alone, not
        // to what the previous round left.
        fixture.studio.settle();
        ASSERT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 0u);
        clickSettingsSwitch(git);
        EXPECT_EQ(model.settings->showGitBadges, expected);
        EXPECT_EQ(git->isChecked(), expected);
        // Two, because the default layout shows panes 0 and 1; the hidden panes 2 and 3 are not
        // listed again.
        EXPECT_EQ(fixture.studio.lanes->pending(Lane::userInitiated), 2u) << "both shown panes list again";
        EXPECT_EQ(fixture.savedSettings().showGitBadges, expected);
    }
}

TEST(TreskSettingsSheet, FoldersAlwaysOnTopReachesEveryTabOfAllFourPanes)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    // A second tab on the hidden pane 3 checks that non-active tabs of hidden panes are reached
    // too, unlike with the view mode.
    model.pane(3).addTab(VirtualLocation::local(fixture.studio.home));
    fixture.studio.settle();
    auto sheet = fixture.makeSheet();
    ASSERT_TRUE(model.settings->foldersAlwaysFirst);
    clickSettingsSwitch(sheet->switchBox(SettingsSwitch::foldersFirst));
    EXPECT_FALSE(model.settings->foldersAlwaysFirst);
    EXPECT_FALSE(sheet->switchBox(SettingsSwitch::foldersFirst)->isChecked());
    // Walks all kPaneCount panes and every tab of each, shown or not.
    for (int index = 0; index < TreskStudioViewModel::kPaneCount; ++index) {
        for (const vexo::viewmodel::TreskTabItem& tab : model.pane(index).tabs()) {
            EXPECT_FALSE(tab.sort.foldersFirst) << "pane " << index;
        }
    }
    EXPECT_FALSE(fixture.savedSettings().foldersAlwaysFirst);
}

TEST(TreskSettingsSheet, TheCheckboxSwitchTellsWhichWayItWent)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    QCheckBox* box = sheet->switchBox(SettingsSwitch::itemCheckboxes);
    clickSettingsSwitch(box);
    // The box starts off, so the first click enables it and the file gets true; the second click
    // hides it and writes false.
    EXPECT_EQ(*model.toastMessage, std::optional<std::string>("Item checkboxes enabled"));
    EXPECT_FALSE(*model.toastIsError);
    EXPECT_TRUE(fixture.savedSettings().showItemCheckboxes);
    clickSettingsSwitch(box);
    EXPECT_EQ(*model.toastMessage, std::optional<std::string>("Item checkboxes hidden"));
    EXPECT_FALSE(fixture.savedSettings().showItemCheckboxes);
}

TEST(TreskSettingsSheet, HideTaskbarEntryIsStoredAndSavedWithOrWithoutTheCallback)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    QCheckBox* box = sheet->switchBox(SettingsSwitch::hideTaskbarEntry);
    EXPECT_EQ(box->text(), QStringLiteral("Hide Taskbar Entry (Tray Mode)"));
    // The fixture sets no callback, so this first click shows that storing and saving don't depend
    // on one.
    ASSERT_FALSE(model.onHideDockIconChanged);
    clickSettingsSwitch(box);
    EXPECT_TRUE(model.settings->hideDockIcon);
    EXPECT_TRUE(fixture.savedSettings().hideDockIcon);

    std::vector<bool> heard;
    model.onHideDockIconChanged = [&heard](bool hide) { heard.push_back(hide); };
    clickSettingsSwitch(box);
    // Exactly one call, carrying the new value: the entry was turned back off, so false.
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(fixture.savedSettings().hideDockIcon);
}

// Two quick clicks can both offer the same value; the operation switches ignore it and the box always
// ends on what the model holds.
TEST(TreskSettingsSheet, ASwitchClickedTwiceQuicklyShowsWhatTheModelHolds)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    struct Case {
        SettingsSwitch which;
        std::function<bool(const TreskSettings&)> value;
    };
    const Case cases[] = {
        {SettingsSwitch::sizeBars, [](const TreskSettings& s) { return s.showRelativeSizeBars; }},
        {SettingsSwitch::foldersFirst, [](const TreskSettings& s) { return s.foldersAlwaysFirst; }},
        {SettingsSwitch::itemCheckboxes, [](const TreskSettings& s) { return s.showItemCheckboxes; }},
        {SettingsSwitch::gitBadges, [](const TreskSettings& s) { return s.showGitBadges; }},
    };
    for (const Case& check : cases) {
        SCOPED_TRACE(static_cast<int>(check.which));
        QCheckBox* box = sheet->switchBox(check.which);
        const bool start = check.value(*model.settings);
        ASSERT_EQ(box->isChecked(), start);
        // Both clicks offer the value the box showed before the first.
        emit box->clicked(!start);
        EXPECT_EQ(check.value(*model.settings), !start);
        EXPECT_EQ(box->isChecked(), !start);
        emit box->clicked(!start);
        EXPECT_EQ(check.value(*model.settings), start);
        EXPECT_EQ(box->isChecked(), start);
    }
    // A change made elsewhere shows at once.
    model.toggleSizeBars();
    EXPECT_EQ(sheet->switchBox(SettingsSwitch::sizeBars)->isChecked(), model.settings->showRelativeSizeBars);
}

int settingsLanguageRow(const TreskSettingsSheetView& sheet, VexoLanguage language)
{
    // Finds the row whose item data is the language's raw value, so the tests don't depend on the
    // picker's row order.
    return sheet.languagePicker()->comboBox()->findData(QString::fromStdString(VexoLanguages::rawValue(language)));
}

TEST(TreskSettingsSheet, TurkishRelabelsTheSheetAtOnceIsStoredAndSaved)
{
    SettingsSheetFixture fixture;
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("VexoTresk Settings"));
    // Only the row changes here; the model, the stored preference, the state file and every label
    // follow from this one signal.
    emit sheet->languagePicker()->comboBox()->activated(settingsLanguageRow(*sheet, VexoLanguage::tr));

    EXPECT_EQ(model.settings->language, VexoLanguage::tr);
    // The kit's defaults store gets the explicit code, not the system entry.
    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), "tr");
    EXPECT_EQ(fixture.savedSettings().language, VexoLanguage::tr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("VexoTresk Ayarları"));
    EXPECT_EQ(sheet->doneButton()->text(), QStringLiteral("Tamam"));
    EXPECT_EQ(sheet->languagePicker()->titleLabel()->text(), QStringLiteral("Dil"));
    EXPECT_EQ(sheet->viewModeLabel()->text(), QStringLiteral("Varsayılan Klasör Görünümü"));
    EXPECT_EQ(sheet->viewModePicker()->itemText(1), QStringLiteral("Ayrıntılı Liste"));
    EXPECT_EQ(sheet->enterKeyPicker()->itemText(1), QStringLiteral("Enter Adlandırır · Ctrl+↓ Açar (Klasik Mac)"));
    EXPECT_EQ(sheet->conflictPolicyPicker()->itemText(3), QStringLiteral("Mevcutları Atla"));
    EXPECT_EQ(sheet->askOnConflictBox()->text(), QStringLiteral("Çakışan Dosyalarda Önce Sor (Explorer Penceresi)"));
    EXPECT_EQ(sheet->switchBox(SettingsSwitch::hideTaskbarEntry)->text(),
              QStringLiteral("Görev Çubuğu Girişini Gizle (Tepsi Modu)"));
    EXPECT_EQ(sheet->switchBox(SettingsSwitch::confirmTrash)->text(), QStringLiteral("Çöp'e Taşımadan Önce Onay İste"));
}

TEST(TreskSettingsSheet, ALanguageWithoutAPackSaysSoUnderThePicker)
{
    // The test's folders hold no language pack: only English and Turkish have texts.
    SettingsSheetFixture fixture;
    auto sheet = fixture.makeSheet();
    QLabel* note = sheet->languageNote();
    // English starts selected and has texts, so there is no note.
    EXPECT_FALSE(note->isVisibleTo(sheet.get()));

    const struct {
        VexoLanguage language;
        const char* expected; // empty: no note
    } cases[] = {
        {VexoLanguage::de, "No language pack for German is installed: texts stay in English."},
        {VexoLanguage::tr, ""},
        {VexoLanguage::ar, "No language pack for Arabic is installed: texts stay in English."},
        {VexoLanguage::en, ""},
    };
    // The order matters: each case starts from the previous pick, so the note must also hide again
    // after German and after Arabic.
    for (const auto& c : cases) {
        SCOPED_TRACE(VexoLanguages::rawValue(c.language));
        emit sheet->languagePicker()->comboBox()->activated(settingsLanguageRow(*sheet, c.language));
        ASSERT_EQ(fixture.model().settings->language, c.language);
        // An empty expected text means the note must be hidden.
        EXPECT_EQ(note->isVisibleTo(sheet.get()), c.expected[0] != '\0');
        if (c.expected[0] != '\0') {
            EXPECT_EQ(note->text().toStdString(), c.expected);
        }
    }

    // Pictured where it is picked, right under the picker.
    emit sheet->languagePicker()->comboBox()->activated(settingsLanguageRow(*sheet, VexoLanguage::de));
    const QImage image = vexo::app::test::renderSheet(*sheet);
    // Compared in sheet coordinates: the note's top lies below the combo box's top.
    EXPECT_GT(note->mapTo(sheet.get(), QPoint(0, 0)).y(),
              sheet->languagePicker()->comboBox()->mapTo(sheet.get(), QPoint(0, 0)).y());
    vexo::app::test::keepWindowPicture(image, QStringLiteral("sheet-settings-no-pack"));
    EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, QStringLiteral("sheet-settings-no-pack")));
}

TEST(TreskSettingsSheet, TheSystemEntryKeepsSystemStoredWhileTheResolvedLanguageIsSaved)
{
    // The system says Turkish while the settings say English, so the system entry resolves to a
    // language other than the current one.
    SettingsSheetFixture fixture({}, "tr");
    TreskStudioViewModel& model = fixture.model();
    auto sheet = fixture.makeSheet();
    // First an explicit English, then the system entry.
    emit sheet->languagePicker()->comboBox()->activated(settingsLanguageRow(*sheet, VexoLanguage::en));
    ASSERT_EQ(VexoLanguages::storedPreferenceCode(), "en");
    // Row 0 is the system entry, not a language.
    emit sheet->languagePicker()->comboBox()->activated(0);

    EXPECT_EQ(VexoLanguages::storedPreferenceCode(), VexoLanguages::systemPreferenceCode);
    // The model holds the resolved language, while the defaults keep following the system.
    EXPECT_EQ(model.settings->language, VexoLanguage::tr);
    EXPECT_EQ(fixture.savedSettings().language, VexoLanguage::tr);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("VexoTresk Ayarları"));
    EXPECT_EQ(sheet->languagePicker()->comboBox()->currentIndex(), 0);
}

TEST(TreskSettingsSheet, ThePickersStartOnOneColumnAndTheLastRowShowsWhole)
{
    SettingsSheetFixture fixture;
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        SCOPED_TRACE(static_cast<int>(language));
        // The language is changed on the model before the sheet is built, so the sheet starts in
        // it rather than relabelling.
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        TreskSettingsSheetView sheet(fixture.modelSignals());
        vexo::app::test::renderSheet(sheet);
        const auto inSheet = [&sheet](const QWidget* widget) {
            return QRect(widget->mapTo(&sheet, QPoint(0, 0)), widget->size());
        };
        const QComboBox* pickers[] = {sheet.languagePicker()->comboBox(), sheet.viewModePicker(),
                                      sheet.enterKeyPicker(), sheet.conflictPolicyPicker()};
        const QRect first = inSheet(pickers[0]);
        for (const QComboBox* picker : pickers) {
            // Equal left and right edges for all four pickers mean they form one column, whatever
            // the length of each label in either language.
            EXPECT_EQ(inSheet(picker).left(), first.left()) << picker->objectName().toStdString();
            EXPECT_EQ(inSheet(picker).right(), first.right()) << picker->objectName().toStdString();
            EXPECT_LE(inSheet(picker).right(), inSheet(sheet.scrollArea()->viewport()).right());
        }
        // The labels stay whole in front of their pickers.
        for (const QLabel* label : {sheet.languagePicker()->titleLabel(), sheet.viewModeLabel(),
                                    sheet.enterKeyLabel(), sheet.conflictPolicyLabel()}) {
            // A label at least as wide as its size hint is not cut, and it must end left of where
            // the column starts.
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            EXPECT_LT(inSheet(label).right(), first.left());
        }

        // Scrolled to its end, the last switch shows whole inside the scroll area.
        QScrollBar* bar = sheet.scrollArea()->verticalScrollBar();
        // Scrolled to the end and rendered again, so the mapping below uses the scrolled
        // positions.
        bar->setValue(bar->maximum());
        vexo::app::test::renderSheet(sheet);
        // Hide Taskbar Entry is the last switch, so it is the one that could be cut off at the
        // bottom.
        const QCheckBox* last = sheet.switchBox(SettingsSwitch::hideTaskbarEntry);
        const QRect shown(last->mapTo(sheet.scrollArea()->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(sheet.scrollArea()->viewport()->rect().contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "×" << shown.height() << " in "
            << sheet.scrollArea()->viewport()->width() << "×" << sheet.scrollArea()->viewport()->height();
        // The scroll area itself also lies within the sheet.
        EXPECT_TRUE(sheet.rect().contains(inSheet(sheet.scrollArea())));
    }
}

TEST(TreskSettingsSheet, LooksInEnglishAndTurkish)
{
    SettingsSheetFixture fixture;
    for (VexoLanguage language : {VexoLanguage::en, VexoLanguage::tr}) {
        vexo::app::test::setSheetLanguage(fixture.model(), language);
        TreskSettingsSheetView sheet(fixture.modelSignals());
        // The sheet is built at its fixed size in both languages, so the longer Turkish texts must
        // fit rather than grow it.
        EXPECT_EQ(sheet.size(), QSize(TreskSettingsSheetView::kWidth, TreskSettingsSheetView::kHeight));
        const QImage image = vexo::app::test::renderSheet(sheet);
        const QString name = language == VexoLanguage::en ? QStringLiteral("sheet-settings-en")
                                                            : QStringLiteral("sheet-settings-tr");
        // Kept for a person to look at, then compared with the stored golden of the same name.
        vexo::app::test::keepWindowPicture(image, name);
        EXPECT_TRUE(vexo::app::test::matchesWindowGolden(image, name));
    }
}

} // namespace
