/*
 * Shows a sideways-scrolled row of seven type-filter chips, a tag-filter pill that clears the tag
 * when clicked, and a pill that names a recursive or content result set. Each listed pane signal
 * and any settings change calls refresh, which reads the active tab and the language again. Chip
 * and pill clicks write the active tab through modifyTabs and re-run applyFilterAndSort; the
 * display then catches up from the resulting signals. The scroll bars stay hidden, and the wheel
 * scrolls the row sideways. chips_ is indexed by the filter's enum value.
 */
#include "VexoTreskApp/Views/Pane/Search/QuickTypeFilterStrip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/TreskStatusPill.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchTexts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// The chips' order from left to right; each value is also that chip's index in chips_.
constexpr std::array<QuickTypeFilter, 7> kTypeFilters{QuickTypeFilter::all,       QuickTypeFilter::folders,
                                                      QuickTypeFilter::images,    QuickTypeFilter::documents,
                                                      QuickTypeFilter::code,      QuickTypeFilter::media,
                                                      QuickTypeFilter::archives};

// The unlit border is transparent, so only the chosen chip is outlined.
PaneChipButton::Look typeChipLook()
{
    PaneChipButton::Look look;
    look.symbolPoints = 10;
    look.titlePoints = 10.5;
    look.horizontalPadding = 8;
    look.verticalPadding = 3;
    look.litFill = vexoColorWithOpacity(TreskVisualStyle::accent(), 0.28);
    look.unlitFill = vexoColorWithOpacity(Qt::white, 0.04);
    look.litBorder = vexoColorWithOpacity(TreskVisualStyle::accent(), 0.6);
    look.unlitBorder = Qt::transparent;
    return look;
}

// Splits a 0xRRGGBB value into channels of 0 to 1: 0xFF8000 gives red 1.0, green about 0.50 and
// blue 0.0.
QColor tagColor(FinderTagColor color)
{
    const std::uint32_t hex = hexColor(color);
    return QColor::fromRgbF(static_cast<float>(((hex >> 16) & 0xFF) / 255.0),
                            static_cast<float>(((hex >> 8) & 0xFF) / 255.0), static_cast<float>((hex & 0xFF) / 255.0));
}

} // namespace

QuickTypeFilterStrip::QuickTypeFilterStrip(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QScrollArea(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    // No frame and no scroll bars: the row scrolls only by wheel, and the viewport does not fill
    // itself, so paintEvent's shade shows through.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A resizable widget is stretched to the viewport's width when it fits, so the trailing
    // stretch pushes the pills and chips left.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    for (QuickTypeFilter filter : kTypeFilters) {
        // The symbol name is converted with its explicit length, so it need not end in a
        // terminator.
        auto* chip = new PaneChipButton(typeChipLook(), QString(), QString::fromUtf8(symbolName(filter).data(),
                                                                                     static_cast<qsizetype>(symbolName(filter).size())),
                                        false, content);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] { chooseFilter(filter); });
        chips_[static_cast<std::size_t>(filter)] = chip;
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }

    // The pill sits inside a button so the whole pill takes the click; with no focus, a click
    // leaves the keys where they were.
    auto* tagButton = new VexoShapeButton(-1, Qt::transparent, Qt::transparent, content);
    tagButton->setFocusPolicy(Qt::NoFocus);
    tagButton->setCursor(Qt::PointingHandCursor);
    // The pill's text and colour are set by refresh.
    tagPill_ = new TreskStatusPill(QString(), TreskVisualStyle::accent(), std::nullopt, tagButton);
    tagButton->addContent(tagPill_);
    connect(tagButton, &QAbstractButton::clicked, this, [this] { clearTagFilter(); });
    tagButton_ = tagButton;
    row->addWidget(tagButton_, 0, Qt::AlignVCenter);

    // The search pill only labels the result set; it takes no clicks.
    searchPill_ = new TreskStatusPill(QString(), TreskVisualStyle::cyanGlow(), std::nullopt, content);
    row->addWidget(searchPill_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setWidget(content);
    // The scroll area fills its content with the palette's window colour; the strip's own ground shows instead.
    content->setAutoFillBackground(false);

    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    for (auto change : {&PaneSignals::tabsChanged, &PaneSignals::activeTabChanged, &PaneSignals::searchResultsChanged,
                        &PaneSignals::contentSearchChanged}) {
        connect(&paneSignals, change, this, [this] { refresh(); });
    }
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::settings) {
            refresh();
        }
    });
    refresh();
}

TreskPaneState& QuickTypeFilterStrip::pane() const { return modelSignals_.model().pane(paneIndex_); }

// Shown for a local directory, for any visible rows, or for a query that is not blank.
bool QuickTypeFilterStrip::isShown(const TreskPaneState& pane)
{
    return pane.currentLocalDirectory().has_value() || !pane.visibleEntries().empty()
           || hasActiveSearchQuery(pane.activeTab().filterQuery);
}

void QuickTypeFilterStrip::chooseFilter(QuickTypeFilter filter)
{
    // Focusing the pane first makes a chip click also make this pane the active one.
    modelSignals_.model().focusPane(paneIndex_);
    TreskPaneState& target = pane();
    const std::size_t active = target.activeTabIndex();
    // The index is read before modifyTabs, and the lambda writes only the active tab;
    // applyFilterAndSort then filters the rows again with the new type.
    target.modifyTabs([&](std::vector<vexo::viewmodel::TreskTabItem>& tabs) { tabs[active].quickTypeFilter = filter; });
    target.applyFilterAndSort();
}

void QuickTypeFilterStrip::clearTagFilter()
{
    // The pill acts on its own pane without making it the active one.
    TreskPaneState& target = pane();
    const std::size_t active = target.activeTabIndex();
    target.modifyTabs([&](std::vector<vexo::viewmodel::TreskTabItem>& tabs) { tabs[active].tagFilter.reset(); });
    target.applyFilterAndSort();
}

void QuickTypeFilterStrip::refresh()
{
    const TreskPaneState& shown = pane();
    const auto& tab = shown.activeTab();
    const VexoLanguage language = modelSignals_.model().settings->language;
    for (QuickTypeFilter filter : kTypeFilters) {
        PaneChipButton* chip = chips_[static_cast<std::size_t>(filter)];
        chip->setState(QString::fromStdString(label(filter, language)), chip->symbolName(),
                       tab.quickTypeFilter == filter);
    }

    // The pill's state is updated only while a tag filter exists; while none exists the button is
    // hidden and keeps its last text.
    tagButton_->setVisible(tab.tagFilter.has_value());
    if (tab.tagFilter) {
        // The trailing " ×" marks the pill as the one that clears the tag.
        tagPill_->setState(QString::fromStdString(localizedName(*tab.tagFilter, language)) + QStringLiteral(" ×"),
                           tagColor(*tab.tagFilter));
    }

    // The text is set even while the pill is hidden, choosing the content wording when a content
    // search is active.
    searchPill_->setVisible(shown.recursiveSearchResults().has_value());
    if (shown.isContentSearchActive()) {
        searchPill_->setState(QString::fromStdString(vexoText("In-File Content Matches", "Dosya İçi Eşleşmeler", language)),
                              TreskVisualStyle::cyanGlow(), QStringLiteral("doc.text.magnifyingglass"));
    } else {
        searchPill_->setState(QString::fromStdString(vexoText("Recursive Search", "Alt Klasör Sonuçları", language)),
                              TreskVisualStyle::cyanGlow(), QStringLiteral("magnifyingglass"));
    }
    // The size hint follows the content, which changes with the labels and the visibility, so the
    // layout must ask for it again.
    updateGeometry();
}

// The content's size hint, so the fixed vertical policy gives the strip the row's own height.
QSize QuickTypeFilterStrip::sizeHint() const { return widget()->sizeHint(); }

void QuickTypeFilterStrip::paintEvent(QPaintEvent*)
{
    // A scroll area's painting goes to its viewport, so the shade is drawn there.
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), vexoColorWithOpacity(Qt::black, 0.14));
}

void QuickTypeFilterStrip::wheelEvent(QWheelEvent* event)
{
    // A wheel that turns up and down moves the row sideways; a sideways one moves it as it is.
    const QPoint delta = event->angleDelta();
    // The horizontal part wins when it is not zero. A downward notch of (0, -120) gives a step of
    // -120 and moves the value up by 60, to the right.
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step / 2);
    event->accept();
}

} // namespace vexo::app
