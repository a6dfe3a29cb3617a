/*
 * Builds the pane's search bar as one row: three scope chips, an expanding spacer, then a running
 * area (spinner, live label, Stop chip) and a summary label, of which refresh shows exactly one.
 * Each listed pane signal and any settings change calls refresh, which reads the active tab, the
 * location and the settings again and rewrites every text and state. The bar changes the model in
 * only two places: chip clicks go through togglePaneSearchScope and Stop calls the pane's
 * stopActiveSearch. It then waits for the resulting pane signals to redraw. chips_ is indexed by
 * the scope's enum value, so its order follows the enum.
 */
#include "VexoTreskApp/Views/Pane/Search/PaneSearchControlBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <utility>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneElidedLabel.h"
#include "VexoTreskApp/Views/Pane/PaneLocationRules.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// Look shared by the three scope chips; searchScopeChip hands it out so that other widgets build
// chips identical to these. Lit chips take an accent fill and a cyan border, unlit ones a faint
// white fill and the subtle glass border.
PaneChipButton::Look scopeChipLook()
{
    PaneChipButton::Look look;
    look.symbolPoints = 9.5;
    look.titlePoints = 10.5;
    look.horizontalPadding = 7;
    look.verticalPadding = 3;
    look.litFill = vexoColorWithOpacity(TreskVisualStyle::accent(), 0.32);
    look.unlitFill = vexoColorWithOpacity(Qt::white, 0.06);
    look.litBorder = vexoColorWithOpacity(TreskVisualStyle::cyanGlow(), 0.55);
    look.unlitBorder = VexoGlassTokens::borderSubtle();
    return look;
}

// Labels draw their text in the WindowText role; copying the palette and changing only that role
// keeps the widget's other colours.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

PaneSearchControlBar::PaneSearchControlBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(8);

    // Each scope with its symbol name. The chips start untitled and unlit; refresh gives them
    // their localized titles and their states.
    const std::array<std::pair<Scope, const char*>, 3> symbols{{{Scope::subfolders, "folder.badge.questionmark"},
                                                                 {Scope::includeHidden, "eye"},
                                                                 {Scope::contents, "doc.text.magnifyingglass"}}};
    for (const auto& [scope, symbol] : symbols) {
        auto* chip = searchScopeChip(QString(), QString::fromLatin1(symbol), false, this);
        // The init-capture copies the scope's value into the lambda, so each chip toggles its own
        // scope.
        connect(chip, &QAbstractButton::clicked, this, [this, scope = scope] { toggleScope(scope); });
        // Indexed by enum value, so chips_[0], [1] and [2] are subfolders, includeHidden and
        // contents, the order refresh relies on.
        chips_[static_cast<std::size_t>(scope)] = chip;
        row->addWidget(chip);
    }
    // The expanding spacer pushes the running area and the summary to the row's right end.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    runningArea_ = new QWidget(this);
    auto* running = new QHBoxLayout(runningArea_);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(6);
    spinner_ = new VexoActivitySpinner(kSpinnerSide, VexoGlassTokens::textSecondary(), runningArea_);
    running->addWidget(spinner_, 0, Qt::AlignVCenter);
    liveLabel_ = new PaneElidedLabel(runningArea_);
    liveLabel_->setFont(vexoMonospacedFont(10.5));
    setTextColor(liveLabel_, TreskVisualStyle::cyanGlow());
    running->addWidget(liveLabel_, 0, Qt::AlignVCenter);
    PaneChipButton::Look stopLook;
    stopLook.titlePoints = 10;
    stopLook.horizontalPadding = 6;
    stopLook.verticalPadding = 2;
    stopLook.litFill = vexoColorWithOpacity(TreskVisualStyle::warning(), 0.15);
    stopLook.litBorder = Qt::transparent;
    stopLook.litForeground = TreskVisualStyle::warning();
    // The title uses the language current at construction; refresh sets it again on every pass, so
    // a language change reaches it.
    auto* stop = new PaneChipButton(stopLook, QString::fromStdString(vexoText("Stop", "Durdur", modelSignals.model().settings->language)),
                                    QString(), true, runningArea_);
    // Stop only asks the pane; the bar switches to the summary once the pane's signals report the
    // search's end.
    connect(stop, &QAbstractButton::clicked, this, [this] { pane().stopActiveSearch(); });
    stopButton_ = stop;
    running->addWidget(stop, 0, Qt::AlignVCenter);
    row->addWidget(runningArea_, 0, Qt::AlignVCenter);

    summaryLabel_ = new PaneElidedLabel(this);
    summaryLabel_->setFont(vexoMonospacedFont(10.5, QFont::Medium));
    row->addWidget(summaryLabel_, 0, Qt::AlignVCenter);

    // Each of these changes can alter the chips, the running state or the counts, so every one of
    // them leads to a full refresh.
    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::visibleEntriesChanged,
                        &PaneSignals::searchingSubfoldersChanged, &PaneSignals::contentSearchChanged,
                        &PaneSignals::searchResultsChanged, &PaneSignals::searchProgressChanged}) {
        connect(&paneSignals, change, this, [this] { refresh(); });
    }
    // Of the studio's changes only the settings matter here: they carry the language and the
    // show-hidden-files setting.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            refresh();
        }
    });
    // Fills texts and states once, before any signal arrives.
    refresh();
}

TreskPaneState& PaneSearchControlBar::pane() const { return modelSignals_.model().pane(paneIndex_); }

bool PaneSearchControlBar::isShown(const TreskPaneState& pane)
{
    // A running subfolder search keeps the bar shown even after the query is cleared to blanks.
    return hasActiveSearchQuery(pane.activeTab().filterQuery) || pane.isSearchingSubfolders();
}

PaneChipButton* PaneSearchControlBar::searchScopeChip(const QString& title, const QString& symbol, bool active,
                                                      QWidget* parent)
{
    return new PaneChipButton(scopeChipLook(), title, symbol, active, parent);
}

void PaneSearchControlBar::toggleScope(Scope scope) { togglePaneSearchScope(pane(), scope); }

void PaneSearchControlBar::refresh()
{
    const TreskPaneState& shown = pane();
    const auto& tab = shown.activeTab();
    const TreskSettings& settings = *modelSignals_.model().settings;
    const VexoLanguage language = settings.language;
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };

    // The chips' states are set even while they are hidden, so they are already right when the
    // location gains search roots.
    const bool withChips = hasSearchRoots(shown.currentLocation());
    chips_[0]->setState(text("Subfolders", "Alt Klasörler"), chips_[0]->symbolName(), tab.searchSubfolders);
    // Lit also when the setting shows hidden files; a click flips only the tab's flag, so the chip
    // can stay lit after it.
    chips_[1]->setState(text("Hidden & Caches", "Gizli & Önbellek"), chips_[1]->symbolName(),
                        tab.searchIncludeHidden || settings.showHiddenFiles);
    chips_[2]->setState(text("Contents", "İçerik"), chips_[2]->symbolName(), tab.searchContents);
    for (PaneChipButton* chip : chips_) {
        chip->setVisible(withChips);
    }

    // The running area and the summary never show together.
    const bool running = shown.isSearchingSubfolders();
    runningArea_->setVisible(running);
    summaryLabel_->setVisible(!running);
    if (running) {
        // The pane's visible rows so far serve as the live match count.
        liveLabel_->setText(QString::fromStdString(liveSearchOverlayLabel(
            shown.isContentSearchActive(), shown.visibleEntries().size(), shown.searchScannedEntries(), language)));
        stopButton_->setState(text("Stop", "Durdur"), QString(), true);
        // Returning here leaves the summary text as it was; it is rewritten on the first refresh
        // after the search ends.
        return;
    }
    const PaneSearchReport report = PaneSearchReport::of(shown);
    summaryLabel_->setText(QString::fromStdString(completedSearchSummaryText(report, language)));
    // Stopped or scan-capped searches show in the warning colour; every other summary, a reached
    // match limit included, shows in the success colour.
    setTextColor(summaryLabel_, completedSearchSummaryWarns(report) ? TreskVisualStyle::warning()
                                                                     : TreskVisualStyle::success());
}

void PaneSearchControlBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A translucent accent wash over the whole bar, without a border.
    painter.fillRect(rect(), vexoColorWithOpacity(TreskVisualStyle::accent(), 0.08));
}

} // namespace vexo::app
