/*
 * Builds the drawer's widget tree once and then only follows the model. A click on a tab or the
 * close button writes the model's bottomDrawerTab or showBottomDrawer, and studioChanged brings
 * changes back through refreshTitles and refreshSelection. Tab buttons, their symbols and the
 * stacked pages are all laid out in kTabOrder, and indexOf turns a tab into a position by its enum
 * value. The three stay aligned only while the enum's values run 0 to 4 in that order. No
 * selection is kept here: the selected button and page always come from the model.
 */
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"
#include "VexoTreskApp/Views/Drawer/DrawerTabButton.h"
#include "VexoTreskApp/Views/Drawer/DuplicatesDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/ShelfDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/TerminalDrawerTab.h"
#include "VexoTreskApp/Views/Drawer/TransfersDrawerTab.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::StudioProperty;

namespace {

// The order of the buttons in the bar and of the pages in the stack; each tab's enum value must
// equal its position here, because indexOf is used for both.
constexpr std::array<BottomDrawerTab, 5> kTabOrder{BottomDrawerTab::shelf, BottomDrawerTab::terminal,
                                                   BottomDrawerTab::transfers, BottomDrawerTab::duplicates,
                                                   BottomDrawerTab::diskUsage};

std::size_t indexOf(BottomDrawerTab tab) { return static_cast<std::size_t>(tab); }

// The opacity from 0 to 1 is scaled to an alpha of 0 to 255 and rounded: kTabBarOpacity 0.28 gives
// 71.4, so alpha 71, and kContentOpacity 0.22 gives 56.1, so alpha 56.
QColor blackAt(double opacity) { return QColor(0, 0, 0, static_cast<int>(std::lround(opacity * 255))); }

QWidget* hairline(QWidget* parent)
{
    // A one-pixel line across the full width in the subtle border colour, set between the tab bar
    // and the content.
    auto* line = new SheetPanel(VexoGlassTokens::borderSubtle(), 0, std::nullopt, 0, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

} // namespace

TreskBottomDrawerView::TreskBottomDrawerView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("TreskBottomDrawerView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    tabBar_ = new SheetPanel(blackAt(kTabBarOpacity), 0, std::nullopt, 0, this);
    auto* bar = new QHBoxLayout(tabBar_);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(kTabSpacing);
    // Symbol names are listed in kTabOrder order, since each is picked by indexOf(tab).
    const std::array<const char*, 5> symbols{"tray.full.fill", "terminal.fill", "arrow.left.arrow.right",
                                             "doc.on.doc.fill", "chart.pie.fill"};
    for (BottomDrawerTab tab : kTabOrder) {
        // drawerTabButton parents each button to tabBar_, so this loop must run after tabBar_ is
        // made.
        tabs_[indexOf(tab)] = drawerTabButton(tab, QString::fromLatin1(symbols[indexOf(tab)]));
        bar->addWidget(tabs_[indexOf(tab)], 0, Qt::AlignVCenter);
    }
    bar->addStretch(1);
    close_ = new InspectorPlainButton(QStringLiteral("chevron.down"), 11, QString(),
                                      vexoSystemFont(11, QFont::DemiBold), VexoGlassTokens::textSecondary(), tabBar_);
    close_->setObjectName(QStringLiteral("drawerCloseButton"));
    // The drawer doesn't hide itself: it only clears the model's flag and leaves its visibility to
    // the model.
    connect(close_, &QAbstractButton::clicked, this, [this] { modelSignals_.model().showBottomDrawer = false; });
    bar->addWidget(close_, 0, Qt::AlignVCenter);
    column->addWidget(tabBar_);
    column->addWidget(hairline(this));

    auto* contentGround = new SheetPanel(blackAt(kContentOpacity), 0, std::nullopt, 0, this);
    // The content height is fixed at kContentHeight (175), so switching tabs never changes the
    // drawer's height.
    contentGround->setFixedHeight(kContentHeight);
    auto* contentLayout = new QVBoxLayout(contentGround);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    content_ = new QStackedWidget(contentGround);
    contentLayout->addWidget(content_);
    column->addWidget(contentGround);

    // Pages in the order of the tabs, so a tab's index is its page's.
    shelf_ = new ShelfDrawerTab(modelSignals_, content_);
    terminal_ = new TerminalDrawerTab(modelSignals_, content_);
    transfersScroll_ = new QScrollArea(content_);
    transfersScroll_->setFrameShape(QFrame::NoFrame);
    transfersScroll_->setWidgetResizable(true);
    transfersScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transfersScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    transfersScroll_->viewport()->setAutoFillBackground(false);
    // Made without a parent: setWidget below hands it to the scroll area, which sizes it to the
    // viewport's width and scrolls it only vertically.
    transfers_ = new TransfersDrawerTab(modelSignals_);
    transfersScroll_->setWidget(transfers_);
    // Set after setWidget, which turns the widget's background fill on, so the translucent content
    // ground shows through.
    transfers_->setAutoFillBackground(false);
    duplicates_ = new DuplicatesDrawerTab(modelSignals_, content_);
    diskUsage_ = new DiskSpaceAnalyzerDrawerView(modelSignals_, content_);
    // Added in kTabOrder order, so refreshSelection can pass a tab's index straight to
    // setCurrentIndex.
    content_->addWidget(shelf_);
    content_->addWidget(terminal_);
    content_->addWidget(transfersScroll_);
    content_->addWidget(duplicates_);
    content_->addWidget(diskUsage_);

    // Titles and the selected page are filled in before connecting, so the drawer matches the
    // model from its first paint.
    refreshTitles();
    refreshSelection();
    // List sizes and settings (for the language) change the titles, and the tab changes the
    // selection; any other property is ignored.
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::shelfURLs:
        case StudioProperty::transferJobs:
        case StudioProperty::duplicateGroups:
        case StudioProperty::settings:
            refreshTitles();
            break;
        case StudioProperty::bottomDrawerTab:
            refreshSelection();
            break;
        default:
            break;
        }
    });
}

DrawerTabButton* TreskBottomDrawerView::tabButton(BottomDrawerTab tab) const { return tabs_[indexOf(tab)]; }

DrawerTabButton* TreskBottomDrawerView::drawerTabButton(BottomDrawerTab tab, const QString& symbol)
{
    auto* button = new DrawerTabButton(symbol, tabBar_);
    // Each button gets a distinct object name built from its tab, by which it can be found.
    button->setObjectName(QStringLiteral("drawerTab-") + QString::fromStdString(rawValue(tab)));
    connect(button, &QAbstractButton::clicked, this, [this, tab] {
        // Published values announce only a change, so a click on the selected tab changes nothing.
        modelSignals_.model().bottomDrawerTab = tab;
    });
    return button;
}

void TreskBottomDrawerView::refreshTitles()
{
    // Rebuilds all five titles on every call from the three list sizes and the settings' language.
    // For example, three shelf URLs in English give the first tab the title Drop Shelf (3).
    const auto& model = modelSignals_.model();
    const VexoLanguage language = model.settings->language;
    const std::size_t shelf = model.shelfURLs->size();
    const std::size_t jobs = model.transferJobs->size();
    const std::size_t groups = model.duplicateGroups->size();
    const auto title = [language](const std::string& en, const std::string& tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    tabs_[indexOf(BottomDrawerTab::shelf)]->setTitle(
        title(fmt::format("Drop Shelf ({})", shelf), fmt::format("Dosya Rafı ({})", shelf)));
    tabs_[indexOf(BottomDrawerTab::terminal)]->setTitle(title("Terminal", "Terminal"));
    tabs_[indexOf(BottomDrawerTab::transfers)]->setTitle(
        title(fmt::format("Transfers ({})", jobs), fmt::format("Aktarımlar ({})", jobs)));
    tabs_[indexOf(BottomDrawerTab::duplicates)]->setTitle(
        title(fmt::format("Duplicates ({})", groups), fmt::format("Kopyalar ({})", groups)));
    tabs_[indexOf(BottomDrawerTab::diskUsage)]->setTitle(title("Disk Usage", "Disk Kullanımı"));
}

void TreskBottomDrawerView::refreshSelection()
{
    // Exactly one button ends up selected, the one equal to the model's tab, and the stack shows
    // the page at that same index.
    const BottomDrawerTab selected = *modelSignals_.model().bottomDrawerTab;
    for (BottomDrawerTab tab : kTabOrder) {
        tabs_[indexOf(tab)]->setSelected(tab == selected);
    }
    content_->setCurrentIndex(static_cast<int>(indexOf(selected)));
}

} // namespace vexo::app
