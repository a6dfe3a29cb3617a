/*
 * Builds the settings sheet on TreskSheetScaffold: a title row with Done, and a scroll area
 * holding two glass cards. The first card has the language, view-mode, Enter-key and
 * conflict-policy pickers plus the ask-on-conflict box; the second has one box per Switch.
 * showSettings pushes the stored settings into the controls with their signals blocked. User
 * actions go through writeOnly, chooseLanguage, chooseViewMode or flipSwitch, which write new
 * settings into the model and re-show them. A settings announcement re-runs retranslate and
 * showSettings. Done saves and emits closed; aboutToBeDismissed only saves.
 */
#include "VexoTreskApp/Views/Sheets/Settings/TreskSettingsSheetView.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <algorithm>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoLocalizationStore.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoLanguagePicker.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The controls' own text size, the platform's body text.
constexpr double kControlTextSize = 13;
// Between a picker's label and the picker.
constexpr int kPickerGap = 8;
// The fewest characters a picker is sized to show, passed to setMinimumContentsLength in
// fitPickerToRow.
constexpr int kPickerLeastCharacters = 16;

// A picker's item index is the index in its array: showSettings maps a stored value to an index
// with indexOf, and the handlers map the index back. retranslate sets the view-mode and Enter-key
// item texts by position 0, 1 and 2, so those texts must follow this order.
constexpr ViewDisplayMode kViewModes[] = {ViewDisplayMode::grid, ViewDisplayMode::list, ViewDisplayMode::columns};
constexpr EnterKeyBehavior kEnterKeyBehaviors[] = {EnterKeyBehavior::commanderOpen, EnterKeyBehavior::classicMacRename};
constexpr ConflictPolicy kConflictPolicies[] = {ConflictPolicy::keepBoth, ConflictPolicy::overwrite,
                                                ConflictPolicy::overwriteIfNewer, ConflictPolicy::skip};

// One switch label in the two languages retranslate passes to vexoText.
struct SwitchText {
    const char* en;
    const char* tr;
};

// In the order of TreskSettingsSheetView::Switch.
constexpr SwitchText kSwitchTexts[TreskSettingsSheetView::kSwitchCount] = {
    {"Item Selection Checkboxes (Explorer Style)", "Öğe Seçim Kutucukları (Explorer Tarzı)"},
    {"Compact List Row Density", "Sıkı Liste Satır Yoğunluğu"},
    {"Folders Always On Top", "Klasörler Daima Üstte"},
    {"Show File Extensions", "Dosya Uzantılarını Göster"},
    {"Inline Relative Size Bars", "Satır İçi Göreli Boyut Çubukları"},
    {"Live Git Status Badges", "Canlı Git Durum Rozetleri"},
    {"Browse Archives (.zip/.tar/.7z/.rar) as Folders", "Arşivleri (.zip/.tar/.7z/.rar) Klasör Gibi Gez"},
    {"Show .app/.bundle Package Contents Inline", "Paket (.app/.bundle) İçeriklerini Klasör Gibi Aç"},
    {"Auto-Calculate Folder Sizes on Navigate", "Gezinirken Klasör Boyutlarını Otomatik Hesapla"},
    {"Confirm Before Moving to Trash", "Çöp'e Taşımadan Önce Onay İste"},
    // A Linux desktop has no Dock and no menu bar: the setting takes the window out of the task list while
    // the tray icon stays.
    {"Hide Taskbar Entry (Tray Mode)", "Görev Çubuğu Girişini Gizle (Tepsi Modu)"},
};

// One case per Switch reads its settings flag. The final false is reached only for a value outside
// the enum.
bool switchValue(const TreskSettings& settings, TreskSettingsSheetView::Switch which)
{
    using Switch = TreskSettingsSheetView::Switch;
    switch (which) {
    case Switch::itemCheckboxes: return settings.showItemCheckboxes;
    case Switch::compactRows: return settings.compactRowDensity;
    case Switch::foldersFirst: return settings.foldersAlwaysFirst;
    case Switch::fileExtensions: return settings.showFileExtensions;
    case Switch::sizeBars: return settings.showRelativeSizeBars;
    case Switch::gitBadges: return settings.showGitBadges;
    case Switch::browseArchives: return settings.browseArchivesAsFolders;
    case Switch::packagesInline: return settings.treatPackagesAsFolders;
    case Switch::autoFolderSizes: return settings.autoCalculateFolderSizes;
    case Switch::confirmTrash: return settings.confirmBeforeDelete;
    case Switch::hideTaskbarEntry: return settings.hideDockIcon;
    }
    return false;
}

// The member a written-only switch writes.
bool* writtenOnlyMember(TreskSettings& settings, TreskSettingsSheetView::Switch which)
{
    using Switch = TreskSettingsSheetView::Switch;
    // Six switches map to a plain flag here. The other five (itemCheckboxes, foldersFirst,
    // sizeBars, gitBadges, hideTaskbarEntry) get their own code in flipSwitch and give nullptr
    // here.
    switch (which) {
    case Switch::compactRows: return &settings.compactRowDensity;
    case Switch::fileExtensions: return &settings.showFileExtensions;
    case Switch::browseArchives: return &settings.browseArchivesAsFolders;
    case Switch::packagesInline: return &settings.treatPackagesAsFolders;
    case Switch::autoFolderSizes: return &settings.autoCalculateFolderSizes;
    case Switch::confirmTrash: return &settings.confirmBeforeDelete;
    default: return nullptr;
    }
}

// A picker takes the width its row gives it rather than its longest entry's, so the card never grows wider
// than the sheet (the list still opens as wide as its entries).
void fitPickerToRow(QComboBox* combo)
{
    // The picker's size is set by a minimum length in characters plus the icon, not by its longest
    // entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kPickerLeastCharacters);
}

QComboBox* picker(QWidget* parent, const char* name)
{
    // Each picker gets an object name and the controls' text size.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    combo->setFont(vexoSystemFont(kControlTextSize));
    fitPickerToRow(combo);
    // The list is a window of its own: it keeps the sheet's dark palette.
    combo->view()->window()->setAttribute(Qt::WA_WindowPropagation);
    return combo;
}

QCheckBox* whiteSwitch(QWidget* parent, const QString& name)
{
    // Label color white so the box text reads on the dark sheet.
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    box->setFont(vexoSystemFont(kControlTextSize));
    TreskSheetScaffold::setLabelColor(box, Qt::white);
    return box;
}

// The label in front, then the picker.
QHBoxLayout* pickerRow(QLabel* label, QComboBox* combo)
{
    // Only the picker has stretch 1, so it takes the row's spare width. The label keeps the fixed
    // width set by alignPickers.
    auto* row = new QHBoxLayout();
    row->setSpacing(kPickerGap);
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addWidget(combo, 1, Qt::AlignVCenter);
    return row;
}

// A linear search that returns -1 when the value is absent. In showSettings, setCurrentIndex(-1)
// then leaves the picker with no current item.
template <typename Value, std::size_t Count>
int indexOf(const Value (&values)[Count], Value value)
{
    for (std::size_t index = 0; index < Count; ++index) {
        if (values[index] == value) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

} // namespace

// Works on a copy of the settings, changes it and assigns it back. It does not call persistState;
// that happens in done() and aboutToBeDismissed().
template <typename Change>
void TreskSettingsSheetView::writeOnly(Change change)
{
    TreskSettings settings = viewModel_.settings.get();
    change(settings);
    viewModel_.settings = settings;
    // An equal value is not announced: the control still shows the stored one.
    showSettings();
}

TreskSettingsSheetView::TreskSettingsSheetView(TreskModelSignals& modelSignals,
                                               QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 14, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("settingsSheet"));
    title_ = addTitleRow(QStringLiteral("gearshape.fill"), Qt::white, VexoTextStyle::headline + 2, false, 6);
    // The stretch pushes Done to the right end of the title row.
    title_.row->addStretch(1);
    done_ = primaryButton(QString(), this);
    done_->setObjectName(QStringLiteral("settingsDone"));
    connect(done_, &QAbstractButton::clicked, this, [this] { done(); });
    title_.row->addWidget(done_, 0, Qt::AlignVCenter);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // With widgetResizable the cards follow the viewport width. Together with the horizontal bar
    // off and fitPickerToRow, this means only vertical scrolling ever occurs.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport paints no background, so the sheet's ground shows behind the cards.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* cards = new QWidget(scroll_);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(12);

    // The first card: language, the three pickers and the conflict question.
    auto* first = new QWidget();
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    firstColumn->setSpacing(10);
    // The picker reports a choice through the callback, which runs chooseLanguage.
    languagePicker_ = new VexoLanguagePicker(std::nullopt, viewModel_.settings->language, true,
                                             [this](VexoLanguage language) { chooseLanguage(language); }, first);
    languagePicker_->setObjectName(QStringLiteral("settingsLanguage"));
    languagePicker_->titleLabel()->setFont(vexoSystemFont(kControlTextSize));
    languagePicker_->comboBox()->setFont(vexoSystemFont(kControlTextSize));
    fitPickerToRow(languagePicker_->comboBox());
    setLabelColor(languagePicker_->titleLabel(), Qt::white);
    // The picker may have no layout. When it has one, its gap matches the pickerRow rows below.
    if (QLayout* row = languagePicker_->layout()) {
        row->setSpacing(kPickerGap);
    }
    firstColumn->addWidget(languagePicker_);
    // A smaller warning-colored note, shown by retranslate only when the chosen language has no
    // texts installed.
    languageNote_ = textLabel(vexoSystemFont(kControlTextSize - 1), VexoGlassTokens::warning(), first);
    languageNote_->setObjectName(QStringLiteral("settingsLanguageNote"));
    languageNote_->setWordWrap(true);
    firstColumn->addWidget(languageNote_);

    viewModeLabel_ = textLabel(vexoSystemFont(kControlTextSize), Qt::white, first);
    viewModePicker_ = picker(first, "defaultViewMode");
    for (ViewDisplayMode mode : kViewModes) {
        // Items start with empty texts, and retranslate fills them by position.
        viewModePicker_->addItem(QString(), static_cast<int>(mode));
    }
    // activated fires only on a user choice, not on setCurrentIndex in showSettings, so re-showing
    // never writes the settings.
    connect(viewModePicker_, &QComboBox::activated, this, [this](int index) { chooseViewMode(index); });
    firstColumn->addLayout(pickerRow(viewModeLabel_, viewModePicker_));

    enterKeyLabel_ = textLabel(vexoSystemFont(kControlTextSize), Qt::white, first);
    enterKeyPicker_ = picker(first, "enterKeyBehavior");
    for (EnterKeyBehavior behavior : kEnterKeyBehaviors) {
        enterKeyPicker_->addItem(QString(), static_cast<int>(behavior));
    }
    connect(enterKeyPicker_, &QComboBox::activated, this, [this](int index) {
        // Guards an index outside the array, such as -1.
        if (index < 0 || index >= static_cast<int>(std::size(kEnterKeyBehaviors))) {
            return;
        }
        const EnterKeyBehavior chosen = kEnterKeyBehaviors[index];
        writeOnly([chosen](TreskSettings& settings) { settings.enterKeyBehavior = chosen; });
    });
    firstColumn->addLayout(pickerRow(enterKeyLabel_, enterKeyPicker_));

    conflictPolicyLabel_ = textLabel(vexoSystemFont(kControlTextSize), Qt::white, first);
    conflictPolicyPicker_ = picker(first, "conflictPolicy");
    for (ConflictPolicy policy : kConflictPolicies) {
        conflictPolicyPicker_->addItem(QString(), static_cast<int>(policy));
    }
    connect(conflictPolicyPicker_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= static_cast<int>(std::size(kConflictPolicies))) {
            return;
        }
        const ConflictPolicy chosen = kConflictPolicies[index];
        writeOnly([chosen](TreskSettings& settings) { settings.conflictPolicy = chosen; });
    });
    firstColumn->addLayout(pickerRow(conflictPolicyLabel_, conflictPolicyPicker_));

    askOnConflict_ = whiteSwitch(first, QStringLiteral("askOnConflict"));
    // clicked fires only on a user click; setChecked in showSettings does not fire it.
    connect(askOnConflict_, &QCheckBox::clicked, this,
            [this](bool on) { writeOnly([on](TreskSettings& settings) { settings.askOnConflict = on; }); });
    firstColumn->addWidget(askOnConflict_);
    cardColumn->addWidget(new VexoGlassCard(12, 14, first, cards));

    // The second card: the switches.
    auto* second = new QWidget();
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    secondColumn->setSpacing(8);
    // Builds one box per Switch in enum order. The index becomes both the Switch value and the
    // object name suffix, for example settingsSwitch3 for fileExtensions.
    for (int index = 0; index < kSwitchCount; ++index) {
        const auto which = static_cast<Switch>(index);
        QCheckBox* box = whiteSwitch(second, QStringLiteral("settingsSwitch%1").arg(index));
        // `offered` is the box's new checked state. Only hideTaskbarEntry and the write-only
        // switches use it.
        connect(box, &QCheckBox::clicked, this, [this, which](bool offered) { flipSwitch(which, offered); });
        switches_[static_cast<std::size_t>(index)] = box;
        secondColumn->addWidget(box);
    }
    cardColumn->addWidget(new VexoGlassCard(12, 14, second, cards));
    cardColumn->addStretch(1);
    // Set after the cards are laid out, so the scroll area takes the finished content.
    scroll_->setWidget(cards);
    // The scroll area fills the content it takes; the sheet's ground must show through.
    cards->setAutoFillBackground(false);
    column()->addWidget(scroll_, 1);

    // The controls are filled once here, then again on every settings announcement.
    retranslate();
    showSettings();
    connect(modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            retranslate();
            showSettings();
        }
    });
}

void TreskSettingsSheetView::retranslate()
{
    const VexoLanguage language = viewModel_.settings->language;
    const auto text = [language](const char* en, const char* tr) { return qs(vexoText(en, tr, language)); };
    title_.title->setText(text("VexoTresk Settings", "VexoTresk Ayarları"));
    done_->setText(text("Done", "Tamam"));
    languagePicker_->setLanguage(language);
    viewModeLabel_->setText(text("Default Folder View", "Varsayılan Klasör Görünümü"));
    // Item positions follow kViewModes: grid, list, columns.
    viewModePicker_->setItemText(0, text("Icon Grid (Side-by-Side Folders)", "Simge Izgarası (Yan Yana Klasörler)"));
    viewModePicker_->setItemText(1, text("Details List", "Ayrıntılı Liste"));
    viewModePicker_->setItemText(2, text("Miller Columns", "Miller Sütunları"));
    enterKeyLabel_->setText(text("Enter Key Behavior", "Enter Tuşu Davranışı"));
    // Item positions follow kEnterKeyBehaviors: commanderOpen, then classicMacRename.
    enterKeyPicker_->setItemText(
        0, text("Enter Opens · F2 Renames (Commander)", "Enter Açar · F2 Yeniden Adlandırır (Pro)"));
    enterKeyPicker_->setItemText(
        1, text("Enter Renames · Ctrl+↓ Opens (Classic Mac)", "Enter Adlandırır · Ctrl+↓ Açar (Klasik Mac)"));
    conflictPolicyLabel_->setText(text("File Conflict Policy", "Dosya Çakışma Politikası"));
    for (int index = 0; index < static_cast<int>(std::size(kConflictPolicies)); ++index) {
        // Conflict item texts come from label() for each policy in kConflictPolicies order.
        conflictPolicyPicker_->setItemText(index, qs(label(kConflictPolicies[index], language)));
    }
    askOnConflict_->setText(text("Ask Before Replacing Conflicting Files (Explorer Dialog)",
                                 "Çakışan Dosyalarda Önce Sor (Explorer Penceresi)"));
    for (int index = 0; index < kSwitchCount; ++index) {
        // kSwitchTexts is indexed by the same number as switches_, so its order must match the
        // Switch enum.
        switches_[static_cast<std::size_t>(index)]->setText(text(kSwitchTexts[index].en, kSwitchTexts[index].tr));
    }
    // A language without a pack changes nothing on screen: the reason is told where it was picked.
    const bool withoutTexts = !VexoLocalizationStore::shared().hasTexts(language);
    if (withoutTexts) {
        const QString name = qs(VexoLanguages::englishName(language));
        // The message names the language by its English name and is given in both languages, left
        // to vexoText to pick.
        languageNote_->setText(qs(vexoText(fmt::format("No language pack for {} is installed: texts stay in English.",
                                                       name.toStdString()),
                                           fmt::format("{} için dil paketi kurulu değil: metinler İngilizce kalır.",
                                                       name.toStdString()),
                                           language)));
    }
    // With a pack installed, the note is hidden and keeps whatever text it had.
    languageNote_->setVisible(withoutTexts);
    // Runs after every label has its new text, because the widths depend on it.
    alignPickers();
}

void TreskSettingsSheetView::alignPickers()
{
    // Every label in front of a picker as wide as the widest, so the pickers start on one column in every
    // language.
    QLabel* const labels[] = {languagePicker_->titleLabel(), viewModeLabel_, enterKeyLabel_, conflictPolicyLabel_};
    // Each label's sizeHint for its current text decides the widest. Every label then gets that
    // width, so all picker rows start at the same x.
    int widest = 0;
    for (const QLabel* label : labels) {
        widest = std::max(widest, label->sizeHint().width());
    }
    for (QLabel* label : labels) {
        label->setFixedWidth(widest);
    }
}

void TreskSettingsSheetView::showSettings()
{
    // Reads the settings by reference and writes only the controls.
    const TreskSettings& settings = viewModel_.settings.get();
    const auto select = [](QComboBox* combo, int index) {
        // Blocks every signal of the control while it is set, so nothing connected to it reacts to
        // this programmatic change.
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index);
    };
    select(viewModePicker_, indexOf(kViewModes, settings.defaultViewMode));
    select(enterKeyPicker_, indexOf(kEnterKeyBehaviors, settings.enterKeyBehavior));
    select(conflictPolicyPicker_, indexOf(kConflictPolicies, settings.conflictPolicy));
    const auto check = [](QCheckBox* box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    check(askOnConflict_, settings.askOnConflict);
    // Each box shows the stored flag chosen by switchValue.
    for (int index = 0; index < kSwitchCount; ++index) {
        check(switches_[static_cast<std::size_t>(index)], switchValue(settings, static_cast<Switch>(index)));
    }
}

void TreskSettingsSheetView::chooseLanguage(VexoLanguage language)
{
    // Copies the settings, sets only the language, and assigns them back to the model.
    TreskSettings settings = viewModel_.settings.get();
    settings.language = language;
    viewModel_.settings = settings;
    // Within the picker's system entry the kit keeps "system" stored, whatever this stores.
    VexoLanguages::setCurrent(language);
    // Saved right away, unlike the writeOnly pickers.
    viewModel_.persistState();
}

void TreskSettingsSheetView::chooseViewMode(int index)
{
    // Rejects an index outside kViewModes, such as -1.
    if (index < 0 || index >= static_cast<int>(std::size(kViewModes))) {
        return;
    }
    const ViewDisplayMode chosen = kViewModes[index];
    // Choosing the current default writes nothing and leaves every pane as it is.
    if (chosen == viewModel_.settings->defaultViewMode) {
        return;
    }
    TreskSettings settings = viewModel_.settings.get();
    settings.defaultViewMode = chosen;
    viewModel_.settings = settings;
    // Only the active tab of each shown pane: other tabs and hidden panes keep their own view.
    for (vexo::viewmodel::TreskPaneState* pane : viewModel_.visiblePanes()) {
        pane->setViewMode(chosen);
    }
    // The new default is saved immediately.
    viewModel_.persistState();
}

void TreskSettingsSheetView::flipSwitch(Switch which, bool offered)
{
    switch (which) {
    // These invert the stored flag themselves and save; the box's own idea of the value does not count.
    case Switch::itemCheckboxes: viewModel_.toggleItemCheckboxes(); break;
    case Switch::foldersFirst: viewModel_.toggleFoldersFirst(); break;
    case Switch::sizeBars: viewModel_.toggleSizeBars(); break;
    case Switch::gitBadges:
        // The stored flag is inverted rather than set from `offered`. The visible panes are then
        // reloaded before saving.
        viewModel_.settings.modify([](TreskSettings& settings) { settings.showGitBadges = !settings.showGitBadges; });
        viewModel_.reloadVisiblePanes();
        viewModel_.persistState();
        break;
    case Switch::hideTaskbarEntry: {
        TreskSettings settings = viewModel_.settings.get();
        // This switch takes the box's state as given and passes it to the onHideDockIconChanged
        // callback when one is set.
        settings.hideDockIcon = offered;
        viewModel_.settings = settings;
        if (viewModel_.onHideDockIconChanged) {
            viewModel_.onHideDockIconChanged(offered);
        }
        viewModel_.persistState();
        break;
    }
    default:
        // The six plain flags are set to the box's state through writeOnly. A switch with no
        // member changes nothing.
        writeOnly([which, offered](TreskSettings& settings) {
            if (bool* member = writtenOnlyMember(settings, which)) {
                *member = offered;
            }
        });
        break;
    }
    // Every path ends by re-reading all controls. For the toggling cases this makes each box show
    // the stored value, not the state of the click.
    showSettings();
}

void TreskSettingsSheetView::done()
{
    // Saves before closing.
    viewModel_.persistState();
    emit closed();
}

void TreskSettingsSheetView::aboutToBeDismissed()
{
    // The host closes the window itself: only the save is left to do.
    viewModel_.persistState();
}

} // namespace vexo::app
