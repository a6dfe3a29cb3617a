/*
 * Shows a vertically centred column of a symbol, a message and a row of four suggestion buttons,
 * all built once in the constructor. Afterwards refresh re-reads the pane from the model whenever
 * one of six pane signals or a settings change fires, picking the symbol, the message in the
 * current language and, through emptyStateSuggestions, which buttons are visible. fitHeight hides
 * the symbol when the widget is too short, and runs after each refresh and each resize. A click
 * runs the matching widening on the pane, which then reaches this view again only through the
 * signals. isShown is a static test of whether the pane is in the empty state.
 */
#include "VexoTreskApp/Views/Pane/PaneEmptyStateView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/PaneLocationRules.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// One button's fixed look: the suggestion it runs, its English and Turkish titles for vexoText,
// its symbol name, and the flag handed to VexoGlassButtonStyle, which only the subfolder search
// has set.
struct SuggestionLook {
    EmptyStateSuggestion suggestion;
    const char* en;
    const char* tr;
    const char* symbol;
    bool isActive;
};

// The order here is the left-to-right order of the buttons in the row; buttons_ is indexed by enum
// value, so each of the four suggestions must appear exactly once.
constexpr std::array<SuggestionLook, 4> kSuggestions{{
    {EmptyStateSuggestion::searchSubfolders, "Search Subfolders", "Alt Klasörlerde Ara", "folder.badge.questionmark",
     true},
    {EmptyStateSuggestion::includeHiddenAndCaches, "Include Hidden & Caches", "Gizli & Önbellek Dahil Ara", "eye", false},
    {EmptyStateSuggestion::searchHome, "Search Home (~)", "Ana Klasörde (~) Ara", "house.fill", false},
    {EmptyStateSuggestion::searchContents, "Search Contents", "İçerikte Ara", "doc.text.magnifyingglass", false},
}};

// A QLabel draws its text in the palette's WindowText role, so the palette is copied, changed in
// that one role and set back.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// With no query the list is empty, so no button shows. Otherwise the entries come in enum order.
// Example: query "x" in a local folder with subfolders on, hidden off and contents off, not the
// home folder, gives includeHiddenAndCaches, searchHome, searchContents. The home suggestion does
// not depend on search roots.
std::vector<EmptyStateSuggestion> emptyStateSuggestions(bool hasQuery, bool hasSearchRoots,
                                                        const vexo::viewmodel::TreskTabItem& tab,
                                                        bool showingHomeFolder)
{
    std::vector<EmptyStateSuggestion> shown;
    if (!hasQuery) {
        return shown;
    }
    if (hasSearchRoots && !tab.searchSubfolders) {
        shown.push_back(EmptyStateSuggestion::searchSubfolders);
    }
    if (hasSearchRoots && !tab.searchIncludeHidden) {
        shown.push_back(EmptyStateSuggestion::includeHiddenAndCaches);
    }
    if (!showingHomeFolder) {
        shown.push_back(EmptyStateSuggestion::searchHome);
    }
    if (hasSearchRoots && !tab.searchContents) {
        shown.push_back(EmptyStateSuggestion::searchContents);
    }
    return shown;
}

PaneEmptyStateView::PaneEmptyStateView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // This stretch and the one added after the buttons share the spare height equally, which keeps
    // the content centred vertically.
    column->addStretch(1);

    symbol_ = new QLabel(this);
    // A fixed size lets fitHeight count the symbol's height exactly, without asking the label.
    symbol_->setFixedSize(static_cast<int>(kSymbolBox), static_cast<int>(kSymbolBox));
    column->addWidget(symbol_, 0, Qt::AlignHCenter);

    message_ = new QLabel(this);
    message_->setFont(vexoSystemFont(VexoTextStyle::callout, QFont::Medium));
    message_->setAlignment(Qt::AlignCenter);
    setTextColor(message_, VexoGlassTokens::textSecondary());
    column->addWidget(message_, 0, Qt::AlignHCenter);

    buttonRow_ = new QWidget(this);
    auto* row = new QHBoxLayout(buttonRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const SuggestionLook& look : kSuggestions) {
        // The title stays empty here; refresh sets it in the current language, and every refresh
        // sets it again.
        auto* button = new VexoStyledButton(QString(), VexoGlassButtonStyle{look.isActive}, buttonRow_);
        button->setSymbolName(QString::fromLatin1(look.symbol));
        button->setLabelFont(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold));
        button->setCursor(Qt::PointingHandCursor);
        // The suggestion is copied out of the loop variable so that each lambda captures its own
        // value.
        const EmptyStateSuggestion suggestion = look.suggestion;
        connect(button, &QAbstractButton::clicked, this, [this, suggestion] { runSuggestion(suggestion); });
        // Stored by enum value rather than loop position, so suggestionButton and refresh find the
        // right button whatever the array's order.
        buttons_[static_cast<std::size_t>(suggestion)] = button;
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    column->addWidget(buttonRow_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Each of these pane changes can alter whether there is a query, the location or the tab's
    // scope switches, so each one reruns refresh.
    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::visibleEntriesChanged,
                        &PaneSignals::loadingChanged, &PaneSignals::searchingSubfoldersChanged,
                        &PaneSignals::errorChanged}) {
        connect(&paneSignals, change, this, [this] { refresh(); });
    }
    // Of the studio changes only settings matter, because the language lives there.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            refresh();
        }
    });
    // The first refresh fills in texts and visibility before the view is ever shown.
    refresh();
}

// The pane is looked up by index on each call, and no reference to it is kept across calls.
TreskPaneState& PaneEmptyStateView::pane() const { return modelSignals_.model().pane(paneIndex_); }

// On This PC without a query the dashboard shows instead, so there the empty state needs a query.
// In every place it also requires no error, no visible entries, and neither a listing nor a
// subfolder search in progress.
bool PaneEmptyStateView::isShown(const TreskPaneState& pane)
{
    const bool onThisPC = pane.currentLocation().getIf<VirtualLocation::ThisPC>() != nullptr;
    return (!onThisPC || hasActiveSearchQuery(pane.activeTab().filterQuery)) && !pane.errorMessage()
           && pane.visibleEntries().empty() && !pane.isLoading() && !pane.isSearchingSubfolders();
}

void PaneEmptyStateView::refresh()
{
    const TreskPaneState& shown = pane();
    const auto& tab = shown.activeTab();
    const VexoLanguage language = modelSignals_.model().settings->language;
    const bool hasQuery = hasActiveSearchQuery(tab.filterQuery);

    const QString symbolName = hasQuery ? QStringLiteral("magnifyingglass") : QStringLiteral("folder");
    // The symbol image is rendered only when the name changes between "folder" and
    // "magnifyingglass", not on every signal.
    if (symbolName != symbolName_) {
        symbolName_ = symbolName;
        symbol_->setPixmap(QPixmap::fromImage(
            VexoSymbols::image(symbolName_, kSymbolBox, VexoGlassTokens::textMuted(), devicePixelRatioF())));
    }
    message_->setText(QString::fromStdString(
        hasQuery ? vexoText("No items match your search.", "Aramanızla eşleşen öğe bulunamadı.", language)
                 : vexoText("This folder is empty.", "Bu klasör boş.", language)));

    const std::vector<EmptyStateSuggestion> suggestions = emptyStateSuggestions(
        hasQuery, hasSearchRoots(shown.currentLocation()), tab, isShowingHomeFolder(shown, vexo::paths::homeDirectory()));
    // All four titles are rewritten each time so that a language change reaches hidden buttons
    // too. Visibility is membership in the computed list.
    for (const SuggestionLook& look : kSuggestions) {
        VexoStyledButton* button = buttons_[static_cast<std::size_t>(look.suggestion)];
        button->setText(QString::fromStdString(vexoText(look.en, look.tr, language)));
        button->setVisible(std::find(suggestions.begin(), suggestions.end(), look.suggestion) != suggestions.end());
    }
    // This must come before fitHeight, which reads the row's hidden state.
    buttonRow_->setVisible(hasQuery);
    fitHeight();
}

void PaneEmptyStateView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

// Example: margins 20 + 20, symbol 36, spacing 10 and a message 20 high need 106. A visible button
// row 28 high adds 10 + 28, giving 144, so at a height of 120 the symbol hides. isHidden is read
// rather than isVisible because it holds the row's own setting even before this view is shown. The
// stretches are left out of the count because they can shrink to nothing.
void PaneEmptyStateView::fitHeight()
{
    // In a short pane the symbol gives way, so it never lies over the message or the buttons.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    int needed = margins.top() + margins.bottom() + static_cast<int>(kSymbolBox) + spacing
                 + message_->sizeHint().height();
    if (!buttonRow_->isHidden()) {
        needed += spacing + buttonRow_->sizeHint().height();
    }
    symbol_->setVisible(height() >= needed);
}

// The three scope suggestions only switch their flag on and never off.
void PaneEmptyStateView::runSuggestion(EmptyStateSuggestion suggestion)
{
    TreskPaneState& target = pane();
    switch (suggestion) {
    case EmptyStateSuggestion::searchSubfolders:
        target.updateSearchSubfolders(true);
        return;
    case EmptyStateSuggestion::includeHiddenAndCaches:
        target.updateSearchIncludeHidden(true);
        return;
    case EmptyStateSuggestion::searchContents:
        target.updateSearchContents(true);
        return;
    case EmptyStateSuggestion::searchHome: {
        // Navigating clears the filter, so the query is taken first and typed in again at home.
        const std::string query = target.activeTab().filterQuery;
        // Home is standardized the same way isShowingHomeFolder compares it. Subfolder search is
        // switched on at home and the saved query is then applied.
        target.navigate(VirtualLocation::local(vexo::standardpath::standardized(vexo::paths::homeDirectory())), true);
        target.updateSearchSubfolders(true);
        target.updateFilter(query);
        return;
    }
    }
}

} // namespace vexo::app
