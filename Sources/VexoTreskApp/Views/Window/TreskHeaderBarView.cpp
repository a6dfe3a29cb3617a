/*
 * Builds the header bar's content row and keeps its buttons in step with the studio model. The
 * constructor builds every widget once, runs each refresh so the present state of the model is
 * shown, and only then connects to studioChanged and activePaneTabsChanged. Those handlers send
 * each changed property to the one refresh that depends on it. Clicks write straight back to the
 * model: the layout mode, the sheet flags, the drawer and inspector toggles, undo, redo and swap.
 * The buttons' active and enabled states are set only in the refreshes.
 */
#include "VexoTreskApp/Views/Window/TreskHeaderBarView.h"

#include <QHBoxLayout>
#include <QPainter>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoVersionBadgeButton.h"
#include "VexoKit/Utilities/RawValueEnum.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Window/TreskHeaderIconButton.h"

namespace vexo::app {

using vexo::viewmodel::BottomDrawerTab;
using vexo::viewmodel::StudioProperty;

namespace {

// The rounded plate the layout buttons sit on.
class LayoutSwitchPlate : public QWidget {
public:
    explicit LayoutSwitchPlate(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fills a continuous rounded rect of radius 8 with the glass surface colour and paints
        // nothing else, so the layout buttons draw over it.
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), 8), VexoGlassTokens::surface1());
    }
};

// Every row shares this setup: no margins, the given spacing and vertical centring. Callers
// override the margins where they need other ones.
QHBoxLayout* rowLayout(QWidget* owner, int spacing)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setAlignment(Qt::AlignVCenter);
    return layout;
}

// A tooltip's text in both languages; vexoText picks one of the two for the language at hand.
struct ToolText {
    const char* en;
    const char* tr;
};

constexpr ToolText kQuickJump{"Quick Jump Palette (Ctrl+K)", "Hızlı Atlama Paleti (Ctrl+K)"};
constexpr ToolText kThisPC{"This PC Overview", "Bu Bilgisayar Özeti"};
constexpr ToolText kUndo{"Undo (Ctrl+Z)", "Geri Al (Ctrl+Z)"};
constexpr ToolText kRedo{"Redo (Ctrl+Shift+Z)", "Yinele (Ctrl+Shift+Z)"};
constexpr ToolText kSwap{"Swap Panes", "Panelleri Değiştir"};
constexpr ToolText kShelf{"Drop Shelf", "Dosya Rafı"};
constexpr ToolText kTerminal{"Embedded Terminal (Ctrl+`)", "Gömülü Terminal (Ctrl+`)"};
constexpr ToolText kInspector{"Inspector & Preview (Ctrl+Alt+I)", "Müfettiş & Önizleme (Ctrl+Alt+I)"};
constexpr ToolText kSettings{"Settings (Ctrl+,)", "Ayarlar (Ctrl+,)"};

} // namespace

TreskHeaderBarView::TreskHeaderBarView(TreskModelSignals& modelSignals, QWidget* parent)
    : VexoUnifiedHeaderBar(new QWidget, kMinHeight, kTrailingPadding, kVerticalPadding, QColor(Qt::transparent),
                           parent)
    , modelSignals_(modelSignals)
    , model_(modelSignals.model())
{
    // The refreshes dereference the buttons that build creates, so build must run first;
    // connectModel comes last, after the initial state is shown.
    build();
    refreshTexts();
    refreshLayout();
    refreshThisPC();
    refreshHistory();
    refreshClipboard();
    refreshPanels();
    connectModel();
}

TreskHeaderIconButton* TreskHeaderBarView::layoutButton(PaneLayoutMode mode) const
{
    // Indexes by the mode's underlying value. layoutButtons_ has four slots, so at() throws
    // std::out_of_range for any value of 4 or more.
    return layoutButtons_.at(static_cast<std::size_t>(mode));
}

void TreskHeaderBarView::build()
{
    QWidget* row = content();
    auto* layout = rowLayout(row, 8);
    layout->setContentsMargins(0, 0, 14, 0);

    auto* brand = new QWidget(row);
    auto* brandLayout = rowLayout(brand, 7);
    brandLayout->addWidget(new VexoBrandMark(24, VexoBrandMarkStyle::app(VexoAppIdentity::vexoTresk), brand));
    title_ = new QLabel(QStringLiteral("VexoTresk"), brand);
    title_->setFont(vexoSystemFont(15, QFont::Bold));
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(titlePalette);
    // A fixed size policy keeps the title at its size hint when the row is short of room.
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    brandLayout->addWidget(title_);
    // The badge lives in a slot widget with a zero-spacing row of its own, and versionBadgeSlot()
    // exposes that slot.
    versionBadgeSlot_ = new QWidget(brand);
    rowLayout(versionBadgeSlot_, 0);
    brandLayout->addWidget(versionBadgeSlot_);
    versionBadge_ = new VexoVersionBadgeButton("VexoTresk", VexoAppVersion::current(), &model_.logger(),
                                               VexoProductPalette::deepCobalt, model_.settings->language, false, true,
                                               versionBadgeSlot_);
    versionBadgeSlot_->layout()->addWidget(versionBadge_);
    layout->addWidget(brand);

    auto* plate = new LayoutSwitchPlate(row);
    auto* plateLayout = rowLayout(plate, 2);
    plateLayout->setContentsMargins(2, 2, 2, 2);
    // One button per PaneLayoutMode, stored at the mode's index, so allCases must yield only
    // values that fit the four slots.
    for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
        auto* button = new TreskHeaderIconButton(QString::fromUtf8(symbolName(mode)), QString(), plate);
        // A click only sets the model's layout mode; the active look comes from refreshLayout once
        // the model reports layoutMode.
        connect(button, &QAbstractButton::clicked, this, [this, mode] { model_.setLayoutMode(mode); });
        layoutButtons_.at(static_cast<std::size_t>(mode)) = button;
        plateLayout->addWidget(button);
    }
    layout->addWidget(plate);

    auto* tools = new QWidget(row);
    auto* toolsLayout = rowLayout(tools, 3);
    quickJump_ = new TreskHeaderIconButton(QStringLiteral("bolt.horizontal.circle"), QString(), tools);
    thisPC_ = new TreskHeaderIconButton(QStringLiteral("desktopcomputer"), QString(), tools);
    undo_ = new TreskHeaderIconButton(QStringLiteral("arrow.uturn.backward"), QString(), tools);
    redo_ = new TreskHeaderIconButton(QStringLiteral("arrow.uturn.forward"), QString(), tools);
    swap_ = new TreskHeaderIconButton(QStringLiteral("arrow.left.arrow.right"), QString(), tools);
    for (auto* button : {quickJump_, thisPC_, undo_, redo_, swap_}) {
        toolsLayout->addWidget(button);
    }
    layout->addWidget(tools);
    // Asks for the quick jump palette only by setting the model's flag; the header takes no part
    // in presenting it.
    connect(quickJump_, &QAbstractButton::clicked, this, [this] { model_.showQuickJumpSheet = true; });
    connect(thisPC_, &QAbstractButton::clicked, this, [this] {
        model_.activePane().navigate(VirtualLocation::thisPC(), true);
        model_.publishLiveTile();
    });
    connect(undo_, &QAbstractButton::clicked, this, [this] { model_.performUndo(); });
    connect(redo_, &QAbstractButton::clicked, this, [this] { model_.performRedo(); });
    connect(swap_, &QAbstractButton::clicked, this, [this] { model_.swapPanes(); });

    // The expanding spacer pushes the clipboard pill and the panel toggles to the right end of the
    // row.
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    // Starts with no text in the accent colour; refreshClipboard then sets its text and colour, or
    // hides it.
    clipboardPill_ = new TreskStatusPill(QString(), TreskVisualStyle::accent(), std::nullopt, row);
    layout->addWidget(clipboardPill_);

    auto* panels = new QWidget(row);
    auto* panelsLayout = rowLayout(panels, 4);
    shelf_ = new TreskHeaderIconButton(QStringLiteral("tray.full"), QString(), panels);
    terminal_ = new TreskHeaderIconButton(QStringLiteral("terminal"), QString(), panels);
    inspector_ = new TreskHeaderIconButton(QStringLiteral("sidebar.right"), QString(), panels);
    settings_ = new TreskHeaderIconButton(QStringLiteral("gearshape"), QString(), panels);
    for (auto* button : {shelf_, terminal_, inspector_, settings_}) {
        panelsLayout->addWidget(button);
    }
    layout->addWidget(panels);
    connect(shelf_, &QAbstractButton::clicked, this, [this] { toggleDrawer(BottomDrawerTab::shelf); });
    connect(terminal_, &QAbstractButton::clicked, this, [this] { toggleDrawer(BottomDrawerTab::terminal); });
    // Flips the model's flag from its present value; refreshPanels then lights the button when
    // showInspector is reported.
    connect(inspector_, &QAbstractButton::clicked, this, [this] { model_.showInspector = !*model_.showInspector; });
    connect(settings_, &QAbstractButton::clicked, this, [this] { model_.showSettingsSheet = true; });
}

void TreskHeaderBarView::connectModel()
{
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
            refreshTexts();
            break;
        case StudioProperty::layoutMode:
            refreshLayout();
            break;
        case StudioProperty::activePaneIndex:
            refreshThisPC();
            break;
        case StudioProperty::undoStack:
        case StudioProperty::redoStack:
            refreshHistory();
            break;
        case StudioProperty::clipboardState:
            refreshClipboard();
            break;
        case StudioProperty::showBottomDrawer:
        case StudioProperty::bottomDrawerTab:
        case StudioProperty::showInspector:
            refreshPanels();
            break;
        default:
            break;
        }
    });
    connect(&modelSignals_, &TreskModelSignals::activePaneTabsChanged, this, [this] { refreshThisPC(); });
}

void TreskHeaderBarView::refreshTexts()
{
    const VexoLanguage language = model_.settings->language;
    // Tooltips are rewritten only when the language really changes, so a change to any other
    // setting stops here. shownLanguage_ starts empty, so the first call always writes them.
    if (shownLanguage_ == language) {
        return;
    }
    shownLanguage_ = language;
    versionBadge_->setLanguage(language);
    const auto say = [language](const ToolText& text) {
        return QString::fromStdString(vexoText(text.en, text.tr, language));
    };
    for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
        // The help text for a layout button comes from the mode's own label, not from a ToolText.
        layoutButton(mode)->setHelp(QString::fromStdString(label(mode, language)));
    }
    quickJump_->setHelp(say(kQuickJump));
    thisPC_->setHelp(say(kThisPC));
    undo_->setHelp(say(kUndo));
    redo_->setHelp(say(kRedo));
    swap_->setHelp(say(kSwap));
    shelf_->setHelp(say(kShelf));
    terminal_->setHelp(say(kTerminal));
    inspector_->setHelp(say(kInspector));
    settings_->setHelp(say(kSettings));
}

void TreskHeaderBarView::refreshLayout()
{
    const PaneLayoutMode current = *model_.layoutMode;
    for (const PaneLayoutMode mode : allCases<PaneLayoutMode>()) {
        layoutButton(mode)->setActive(mode == current);
    }
    // Absent, not disabled, with one pane: there is nothing to swap with.
    swap_->setVisible(current != PaneLayoutMode::single);
}

void TreskHeaderBarView::refreshThisPC()
{
    const auto& pane = model_.activePane();
    // Active only while the active pane's current location equals This PC; the handlers call this
    // on activePaneIndex changes and on activePaneTabsChanged.
    thisPC_->setActive(pane.currentLocation() == VirtualLocation::thisPC());
}

void TreskHeaderBarView::refreshHistory()
{
    // Each button is enabled exactly when its stack is not empty.
    undo_->setEnabled(!model_.undoStack->empty());
    redo_->setEnabled(!model_.redoStack->empty());
}

void TreskHeaderBarView::refreshClipboard()
{
    // An empty clipboard state hides the pill. Otherwise the pill shows the mode and the number of
    // URLs: three URLs cut give "CUT 3" in the warning colour, and two copied give "COPY 2" in the
    // accent colour.
    const auto& clipboard = *model_.clipboardState;
    if (!clipboard) {
        clipboardPill_->hide();
        return;
    }
    const QString count = QString::number(clipboard->urls.size());
    if (clipboard->mode == ClipboardMode::cut) {
        clipboardPill_->setState(QStringLiteral("CUT ") + count, TreskVisualStyle::warning());
    } else {
        clipboardPill_->setState(QStringLiteral("COPY ") + count, TreskVisualStyle::accent());
    }
    clipboardPill_->show();
}

void TreskHeaderBarView::refreshPanels()
{
    const bool drawer = *model_.showBottomDrawer;
    // A drawer toggle is lit only while the drawer is shown on that toggle's own tab; with the
    // drawer hidden, neither toggle is lit.
    shelf_->setActive(drawer && *model_.bottomDrawerTab == BottomDrawerTab::shelf);
    terminal_->setActive(drawer && *model_.bottomDrawerTab == BottomDrawerTab::terminal);
    inspector_->setActive(*model_.showInspector);
}

void TreskHeaderBarView::toggleDrawer(BottomDrawerTab tab)
{
    // Clicking the toggle of the tab already open closes the drawer. Any other click switches to
    // that tab and shows the drawer, so clicking the terminal while the shelf is open changes tabs
    // without closing.
    if (*model_.showBottomDrawer && *model_.bottomDrawerTab == tab) {
        model_.showBottomDrawer = false;
        return;
    }
    // The tab is set before the drawer is shown, so the drawer is already on that tab when
    // showBottomDrawer becomes true.
    model_.bottomDrawerTab = tab;
    model_.showBottomDrawer = true;
}

} // namespace vexo::app
