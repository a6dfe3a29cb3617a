/*
 * Builds and updates a pane's footer row. On the left are the item, selection and free-space
 * texts; then come a folder-size button, an archive Extract All button, a grid icon-size slider
 * and four view preset buttons. The free helpers footerEntryBytes, footerSelectionBytes,
 * footerTexts and extractAllDestination compute what is shown. refreshCounts() feeds them from the
 * pane and the model, and refreshTools() sets the tools' labels, visibility and lit state. The
 * constructor subscribes to this pane's row, selection and size signals, every pane's tab signals
 * and some studio properties, then fills the footer once.
 */
#include "VexoTreskApp/Views/Pane/Footer/PaneStatusFooter.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/PaneChipButton.h"
#include "VexoTreskApp/Views/Pane/PaneElidedLabel.h"
#include "VexoTreskApp/Views/Pane/Footer/PaneViewPresetButton.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;
using vexo::viewmodel::TreskPaneState;

namespace {

// Written with to_chars, which uses no locale, so counts never get grouping separators; 24
// characters hold any int64, whose longest text is 20 characters with the sign.
std::string footerDigits(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// WindowText is the palette role a QLabel draws its text with.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// A chip with no padding, fill or border, so it reads as coloured text: cyan when lit, secondary
// text colour when not.
PaneChipButton::Look footerTextButtonLook(double points)
{
    PaneChipButton::Look look;
    look.symbolPoints = points;
    look.titlePoints = points;
    look.horizontalPadding = 0;
    look.verticalPadding = 0;
    look.litFill = Qt::transparent;
    look.unlitFill = Qt::transparent;
    look.litBorder = Qt::transparent;
    look.unlitBorder = Qt::transparent;
    look.litForeground = TreskVisualStyle::cyanGlow();
    look.unlitForeground = VexoGlassTokens::textSecondary();
    return look;
}

struct PresetLook {
    ExplorerViewPreset preset;
    const char* symbol;
    const char* en;
    const char* tr;
};

// presets_ holds the buttons at these same indices, and refreshTools pairs them back by index.
constexpr std::array<PresetLook, 4> kPresets{{
    {ExplorerViewPreset::details, "list.bullet.rectangle", "Details View", "Ayrıntılar"},
    {ExplorerViewPreset::mediumIcons, "square.grid.3x3", "Medium Icons", "Orta Simgeler"},
    {ExplorerViewPreset::largeIcons, "square.grid.2x2", "Large Thumbnails", "Büyük Küçük Resimler"},
    {ExplorerViewPreset::columns, "rectangle.split.3x1", "Columns View", "Sütun Görünümü"},
}};

// In a right-to-left interface "321 B" would otherwise read "B 321", and "3 selected (21 B)" would have its
// parts swapped: the texts are in left-to-right languages and read so as a whole.
std::string footerIsolated(const std::string& text)
{
    return LocaleFormat::isolated(text).toStdString();
}

} // namespace

// A folder counts its calculated size, or 0 until one is calculated; a negative size is clamped to
// 0 so it never lowers a sum.
std::int64_t footerEntryBytes(const FileEntry& entry)
{
    const std::int64_t bytes = entry.isDirectory() ? entry.calculatedFolderBytes().value_or(0) : entry.sizeBytes();
    return std::max<std::int64_t>(0, bytes);
}

std::int64_t footerSelectionBytes(const TreskPaneState& pane)
{
    std::int64_t total = 0;
    pane.forEachSelectedShownRow([&total](const FileEntry& entry) { total += footerEntryBytes(entry); });
    return total;
}

FooterTexts footerTexts(const FooterCounts& counts, VexoLanguage language)
{
    FooterTexts texts;
    // On This PC only the drive count is filled; sizes and free space stay empty, so refreshCounts
    // hides those labels.
    if (counts.onThisPC) {
        texts.counts = footerDigits(counts.driveCount) + " " + vexoText("drives", "sürücü", language);
        return texts;
    }
    texts.counts = footerDigits(counts.itemCount) + " " + vexoText("items", "öğe", language);
    // A selection replaces the listing total; for example, 3 items of 21 bytes read "|  3 selected
    // (21 B)". With nothing selected, the visible bytes are shown instead.
    if (counts.selectedCount > 0) {
        texts.sizes = "|  "
                      + footerIsolated(footerDigits(counts.selectedCount) + " " + vexoText("selected", "seçili", language)
                                       + " (" + VexoByteFormatter::format(counts.selectedBytes) + ")");
        texts.sizesAreSelection = true;
    } else {
        texts.sizes = "|  " + footerIsolated(VexoByteFormatter::format(counts.visibleBytes));
    }
    if (counts.freeSpace) {
        texts.freeSpace = "|  " + footerIsolated(*counts.freeSpace);
    }
    return texts;
}

// The opposite pane's local folder when there is one, otherwise the archive's own folder;
// "/a/b.zip" with none gives "/a".
std::string extractAllDestination(const std::string& archiveURL, const std::optional<std::string>& oppositeFolder)
{
    return oppositeFolder ? *oppositeFolder : vexo::pathtext::deletingLastPathComponent(archiveURL);
}

PaneStatusFooter::PaneStatusFooter(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    row->setSpacing(10);

    auto* group = new QWidget(this);
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(10);
    counts_ = new QLabel(group);
    counts_->setFont(vexoMonospacedFont(11));
    setTextColor(counts_, VexoGlassTokens::textSecondary());
    // Short of room the sizes and the free space give way (ending in "…") before the pane's tools do.
    sizes_ = new PaneElidedLabel(group);
    freeSpace_ = new PaneElidedLabel(group);
    // The listing's size keeps its whole text; a long selection text and the free space end in "…" first.
    sizes_->setMinimumWidth(QFontMetrics(vexoMonospacedFont(11, QFont::DemiBold)).horizontalAdvance(QStringLiteral("|  999.9 MB")));
    freeSpace_->setFont(vexoMonospacedFont(10.5));
    setTextColor(freeSpace_, VexoGlassTokens::textMuted());
    for (QLabel* label : {counts_, sizes_, freeSpace_}) {
        groupRow->addWidget(label, 0, Qt::AlignVCenter);
    }
    row->addWidget(group, 0, Qt::AlignVCenter);
    row->addStretch(1);

    sizesButton_ = new PaneChipButton(footerTextButtonLook(10.5), QString(), QStringLiteral("chart.bar.xaxis"), false, this);
    // This pane is made the active one, then its folder sizes are calculated.
    connect(sizesButton_, &QAbstractButton::clicked, this, [this] {
        modelSignals_.model().focusPane(paneIndex_);
        pane().calculateFolderSizesNow();
    });
    row->addWidget(sizesButton_, 0, Qt::AlignVCenter);

    PaneChipButton::Look extractLook = footerTextButtonLook(10.5);
    extractLook.unlitForeground = TreskVisualStyle::cyanGlow();
    extractLook.unlitWeight = QFont::DemiBold;
    extractButton_ = new PaneChipButton(extractLook, QString(), QStringLiteral("arrow.up.bin"), true, this);
    connect(extractButton_, &QAbstractButton::clicked, this, [this] { extractAll(); });
    row->addWidget(extractButton_, 0, Qt::AlignVCenter);

    slider_ = new QSlider(Qt::Horizontal, this);
    // The slider's values are hundredths of the grid icon size; the handler divides by 100 and
    // refreshTools multiplies back.
    slider_->setRange(kSliderMinimum, kSliderMaximum);
    slider_->setFixedWidth(kSliderWidth);
    slider_->setAttribute(Qt::WA_MacMiniSize);
    slider_->setFocusPolicy(Qt::NoFocus);
    // refreshTools blocks this signal while it sets the value, so only the user's moves write the
    // setting.
    connect(slider_, &QSlider::valueChanged, this, [this](int hundredths) {
        // Announced through the published settings; the state file keeps it at the next save.
        modelSignals_.model().settings.modify(
            [hundredths](TreskSettings& settings) { settings.gridIconSize = hundredths / 100.0; });
    });
    row->addWidget(slider_, 0, Qt::AlignVCenter);

    auto* presetRow = new QHBoxLayout;
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->setSpacing(3);
    for (std::size_t index = 0; index < kPresets.size(); ++index) {
        const PresetLook& look = kPresets[index];
        // The help text starts empty; refreshTools fills it in the current language.
        presets_[index] = footerViewButton(look.preset, QString::fromLatin1(look.symbol), QString());
        presetRow->addWidget(presets_[index], 0, Qt::AlignVCenter);
    }
    row->addLayout(presetRow);

    const PaneSignals& paneSignals = modelSignals.pane(paneIndex_);
    // Rows and selection affect only the counts, and a size calculation only the tools, so each
    // refreshes just its half.
    connect(&paneSignals, &PaneSignals::rowsChanged, this, [this] { refreshCounts(); });
    connect(&paneSignals, &PaneSignals::selectionChanged, this, [this] { refreshCounts(); });
    connect(&paneSignals, &PaneSignals::sizeCalculationChanged, this, [this] { refreshTools(); });
    // The active pane's place decides every footer's free space.
    for (int index = 0; index < modelSignals.paneCount(); ++index) {
        const PaneSignals& each = modelSignals.pane(index);
        connect(&each, &PaneSignals::tabsChanged, this, [this] { refresh(); });
        connect(&each, &PaneSignals::activeTabChanged, this, [this] { refresh(); });
    }
    // Other studio properties are ignored; settings carry the language and the icon size, and
    // mountedVolumes the drive count.
    connect(&modelSignals, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::settings:
        case StudioProperty::mountedVolumes:
        case StudioProperty::activePaneIndex:
        case StudioProperty::freeSpaceForActivePane:
        case StudioProperty::layoutMode:
            refresh();
            return;
        default:
            return;
        }
    });
    // Fills the footer before any signal arrives.
    refresh();
}

TreskPaneState& PaneStatusFooter::pane() const { return modelSignals_.model().pane(paneIndex_); }

PaneViewPresetButton* PaneStatusFooter::footerViewButton(ExplorerViewPreset preset, const QString& symbol,
                                                         const QString& help)
{
    auto* button = new PaneViewPresetButton(preset, symbol, help, this);
    connect(button, &QAbstractButton::clicked, this, [this, preset] {
        // The model applies presets to the active pane, so this pane is made active first.
        modelSignals_.model().focusPane(paneIndex_);
        modelSignals_.model().applyExplorerViewPreset(preset);
    });
    return button;
}

void PaneStatusFooter::refresh()
{
    refreshCounts();
    refreshTools();
}

void PaneStatusFooter::refreshCounts()
{
    ++countsRevision_;
    const TreskPaneState& shown = pane();
    const auto& model = modelSignals_.model();
    FooterCounts counts;
    counts.onThisPC = shown.currentLocation().getIf<VirtualLocation::ThisPC>() != nullptr;
    counts.driveCount = static_cast<std::int64_t>(model.mountedVolumes->size());
    // On This PC the item, selection and free-space fields keep their defaults, and footerTexts
    // returns only the drives.
    if (!counts.onThisPC) {
        counts.itemCount = static_cast<std::int64_t>(shown.visibleEntries().size());
        counts.selectedCount = static_cast<std::int64_t>(shown.selectedIDs().size());
        // Only one of the two byte totals is computed, since footerTexts shows the selection's
        // bytes or the visible total, never both.
        if (counts.selectedCount > 0) {
            counts.selectedBytes = footerSelectionBytes(shown);
        } else {
            counts.visibleBytes = shown.totalVisibleFileBytes();
        }
        counts.freeSpace = model.freeSpaceTextForActivePane();
    }
    const FooterTexts texts = footerTexts(counts, model.settings->language);
    counts_->setText(QString::fromStdString(texts.counts));
    // An empty label is hidden, so the layout gives it no room or spacing.
    sizes_->setVisible(!texts.sizes.empty());
    sizes_->setText(QString::fromStdString(texts.sizes));
    // Restyled only when it changes between the selection and the total: a new font asks for a new layout.
    if (sizesStyledAsSelection_ != texts.sizesAreSelection) {
        sizesStyledAsSelection_ = texts.sizesAreSelection;
        sizes_->setFont(vexoMonospacedFont(11, texts.sizesAreSelection ? QFont::DemiBold : QFont::Normal));
        setTextColor(sizes_, texts.sizesAreSelection ? TreskVisualStyle::accent() : VexoGlassTokens::textMuted());
    }
    freeSpace_->setVisible(!texts.freeSpace.empty());
    freeSpace_->setText(QString::fromStdString(texts.freeSpace));
}

void PaneStatusFooter::refreshTools()
{
    const TreskPaneState& shown = pane();
    const auto& model = modelSignals_.model();
    const TreskSettings& settings = *model.settings;
    const VexoLanguage language = settings.language;
    const auto text = [language](std::string_view en, std::string_view tr) {
        return QString::fromStdString(vexoText(en, tr, language));
    };
    const auto& tab = shown.activeTab();

    const bool calculating = shown.isCalculatingSizes();
    sizesButton_->setState(text("Sizes", "Boyutlar"),
                           calculating ? QStringLiteral("hourglass") : QStringLiteral("chart.bar.xaxis"), calculating);
    sizesButton_->setToolTip(text("Calculate recursive folder sizes (Ctrl+Alt+S)",
                                  "Klasör boyutlarını hesapla (Ctrl+Alt+S)"));
    // Shown only while the pane has a local directory.
    sizesButton_->setVisible(shown.currentLocalDirectory().has_value());

    // Keeps its current symbol and stays lit; only the title follows the language.
    extractButton_->setState(text("Extract All", "Tümünü Çıkar"), extractButton_->symbolName(), true);
    extractButton_->setVisible(tab.location.getIf<VirtualLocation::Archive>() != nullptr);

    slider_->setVisible(tab.viewMode == ViewDisplayMode::grid);
    {
        const QSignalBlocker quiet(slider_);
        // A gridIconSize of 1.25 sets 125; lround gives the nearest step.
        slider_->setValue(static_cast<int>(std::lround(settings.gridIconSize * 100)));
    }

    for (std::size_t index = 0; index < kPresets.size(); ++index) {
        presets_[index]->setHelp(text(kPresets[index].en, kPresets[index].tr));
        // Whether a preset is lit is decided from the view mode and the icon size together.
        presets_[index]->setLit(footerPresetIsLit(kPresets[index].preset, tab.viewMode, settings.gridIconSize));
    }
}

void PaneStatusFooter::extractAll()
{
    auto& model = modelSignals_.model();
    const auto* archive = pane().currentLocation().getIf<VirtualLocation::Archive>();
    // Outside an archive there is nothing to extract.
    if (!archive) {
        return;
    }
    std::optional<std::string> opposite;
    // Without a target opposite pane on a local folder, opposite stays empty and the archive is
    // extracted beside itself.
    if (const TreskPaneState* other = model.targetOppositePane()) {
        opposite = other->currentLocalDirectory();
    }
    // The whole archive, whatever folder inside it the pane shows.
    model.extractArchive(archive->archiveURL, {}, extractAllDestination(archive->archiveURL, opposite));
}

void PaneStatusFooter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Translucent black at 0.22 over the whole footer.
    QColor ground(Qt::black);
    ground.setAlphaF(0.22f);
    painter.fillRect(rect(), ground);
}

} // namespace vexo::app
