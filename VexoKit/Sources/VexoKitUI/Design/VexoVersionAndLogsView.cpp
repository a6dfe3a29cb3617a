/*
 * Builds the version sheet's page: a scroll area holding a column of cards, stacked over an
 * optional ground. A close action decides whether the header row, the ground and the Escape
 * shortcut exist at all. Release records pass through the shared view state: reloadAll reads them
 * on a detached thread, and hands them back on the GUI thread only if no newer reading has
 * started. The state's releasesChanged then rebuilds the blocks. Each non-spontaneous show runs
 * reloadAll, which also reloads the log card.
 */
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

#include <filesystem>
#include <thread>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"
#include "VexoKitUI/Design/VexoBrandMark.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoFeedbackSheetParts.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoRuntimeLogsCard.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoKitUI/Design/VexoVersionBadge.h"
#include "VexoKitUI/Design/VexoVersionSheetParts.h"

namespace {

using VexoFeedbackSheetParts::plainLabel;
using VexoFeedbackSheetParts::symbolAndText;

// Bold headline font shared by the version and release card titles.
QFont headlineFont() { return vexoSystemFont(VexoTextStyle::headline, QFont::Bold); }

// Both the close symbol's drawn size and its fixed side.
constexpr int kHeaderCloseSide = 18;

// The layout is installed on `owner` with zero margins. Callers set margins of their own where
// they need them.
QVBoxLayout* columnLayout(QWidget* owner, int spacing)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The layout has no owner. The caller must add it to a layout or set it on a widget.
QHBoxLayout* rowLayout(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

VexoVersionAndLogsView::VexoVersionAndLogsView(std::string appName, VexoAppVersion version, VexoAppLogger& logger,
                                               VexoProductPalette palette, VexoLanguage language,
                                               std::vector<VexoReleaseLogRecord> fallbackReleases, OnClose onClose,
                                               QWidget* parent, vexo::Bundle bundle)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      logger_(logger),
      palette_(palette),
      language_(language),
      fallbackReleases_(std::move(fallbackReleases)),
      onClose_(std::move(onClose)),
      bundle_(std::move(bundle)),
      state_(new VexoVersionLogsViewState(this))
{
    setObjectName("versionAndLogsView");
    // The ground and the scroll area share cell (0,0), so the scroll area lies over the ground.
    // The ground is added first and so sits beneath.
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    // Only a standalone sheet with a close action gets a ground. Embedded, the host's background
    // shows through.
    if (onClose_) {
        ground_ = new VexoGroundBackground(palette_);
        layers->addWidget(ground_, 0, 0);
    }

    scroll_ = new QScrollArea;
    scroll_->setObjectName("versionSheetScroll");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // The column only scrolls vertically; its width always follows the viewport.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Neither the scroll area nor its viewport may paint a fill, or they would hide the ground
    // beneath them.
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* column = columnLayout(page, 16);
    column->setContentsMargins(18, 18, 18, 18);
    // Without a close action there is no header, and the header's accessors stay null.
    if (onClose_) {
        column->addWidget(buildHeader());
    }
    column->addWidget(buildVersionCard());
    column->addWidget(buildReleaseCard());
    // The log card is given the same view state as the release list.
    logs_ = new VexoRuntimeLogsCard(logger_, palette_, language_, *state_);
    logsCard_ = new VexoGlassCard(16, 14, logs_);
    logsCard_->setObjectName("runtimeLogsGlassCard");
    column->addWidget(logsCard_);
    column->addStretch(1);
    scroll_->setWidget(page);
    // The scroll area fills what it is given; the ground (or the host) must show through.
    page->setAutoFillBackground(false);
    layers->addWidget(scroll_, 0, 0);

    if (onClose_) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // WindowShortcut fires while any widget of this window has focus, not just the page.
        escape->setContext(Qt::WindowShortcut);
        connect(escape, &QShortcut::activated, this, [this] { onClose_(); });
    }
    // Any new release list in the state, whether from reloadAll or from elsewhere, rebuilds the
    // blocks.
    connect(state_, &VexoVersionLogsViewState::releasesChanged, this, [this] { rebuildReleases(); });
    // Shows whatever the state holds now, which sets the empty label's and the blocks' visibility
    // before the first reading arrives.
    rebuildReleases();
}

VexoVersionAndLogsView::~VexoVersionAndLogsView() = default;

QWidget* VexoVersionAndLogsView::runtimeLogsCard() const { return logsCard_; }

// Chooses between the English and Turkish strings by the view's language.
QString VexoVersionAndLogsView::text(std::string_view en, std::string_view tr) const
{
    return VexoFeedbackSheetParts::text(en, tr, language_);
}

QWidget* VexoVersionAndLogsView::buildHeader()
{
    header_ = new QWidget;
    header_->setObjectName("versionSheetHeader");
    auto* row = rowLayout(10);
    header_->setLayout(row);
    // An unresolved name falls back to the current app's brand mark style.
    const auto identity = VexoAppIdentities::resolve(appName_);
    brandMark_ = new VexoBrandMark(24, identity ? VexoBrandMarkStyle::app(*identity) : VexoBrandMarkStyle::currentApp());
    row->addWidget(brandMark_, 0, Qt::AlignVCenter);
    title_ = plainLabel(QString::fromStdString(appName_) + QString::fromUtf8(" \u00B7 ")
                            + text("Version & Logs", "Sürüm & Loglar"),
                        vexoSystemFont(16, QFont::Bold), Qt::white);
    title_->setObjectName("versionSheetTitle");
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The symbol alone, no bezel, dimmed while pressed.
    auto* close = new VexoSymbolButton("xmark.circle.fill", kHeaderCloseSide, VexoGlassTokens::textSecondary());
    // The button takes focus by Tab but not by click.
    close->setFocusPolicy(Qt::TabFocus);
    close->setFixedSide(kHeaderCloseSide);
    close->setPressedOpacity(0.6);
    close_ = close;
    close_->setObjectName("closeButton");
    // Only built when onClose_ is set, since buildHeader is only called in that case.
    connect(close_, &QAbstractButton::clicked, this, [this] { onClose_(); });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    return header_;
}

// A rounded chip showing "title: value". The value is in bold monospace, and the chip has a fixed
// size so the row's stretch keeps it compact.
QWidget* VexoVersionAndLogsView::infoChip(const QString& title, const QString& value)
{
    auto* chip = new VexoRoundedFill(VexoGlassTokens::surface2(), 6);
    auto* row = rowLayout(4);
    row->setContentsMargins(8, 4, 8, 4);
    chip->setLayout(row);
    row->addWidget(plainLabel(title + ":", vexoSystemFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted()), 0,
                   Qt::AlignVCenter);
    QLabel* shown = plainLabel(value, vexoMonospacedFont(VexoTextStyle::caption2, QFont::Bold),
                               VexoGlassTokens::textPrimary());
    shown->setObjectName("chipValue");
    row->addWidget(shown, 0, Qt::AlignVCenter);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* VexoVersionAndLogsView::buildVersionCard()
{
    const QColor accent = VexoProductPalettes::accentColor(palette_);
    auto* content = new QWidget;
    auto* column = columnLayout(content, 10);

    auto* titleRow = rowLayout(10);
    titleRow->addWidget(
        symbolAndText("tag.fill", text("Version & Release Info", "Sürüm Bilgileri"), headlineFont(), accent), 0,
        Qt::AlignVCenter);
    titleRow->addStretch(1);
    badge_ = new VexoVersionBadge(version_, true);
    titleRow->addWidget(badge_, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    column->addWidget(plainLabel(text("Application version details, full release changelog from initial release to "
                                      "latest, and runtime logs.",
                                      "Uygulama sürüm bilgileri, ilk sürümden son sürüme kadar tüm değişiklik geçmişi "
                                      "ve çalışma logları."),
                                 vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textSecondary(), true));

    auto* chipsRow = rowLayout(12);
    // For a shortVersion of "1.2.3" this shows "v1.2.3". The build chip shows "#57" for build
    // number "57".
    QWidget* versionChip = infoChip(text("Version", "Sürüm"), "v" + QString::fromStdString(version_.shortVersion));
    versionChip->setObjectName("versionChip");
    QWidget* buildChip = infoChip("Build", "#" + QString::fromStdString(version_.buildNumber));
    buildChip->setObjectName("buildChip");
    chipsRow->addWidget(versionChip, 0, Qt::AlignVCenter);
    chipsRow->addWidget(buildChip, 0, Qt::AlignVCenter);
    chipsRow->addStretch(1);
    feedback_ = new VexoFeedbackButton(appName_, version_, VexoFeedbackKind::feature, language_,
                                       VexoFeedbackButtonStyle::labeledPill, std::nullopt);
    chipsRow->addWidget(feedback_, 0, Qt::AlignVCenter);
    // Only the file name of the current log file is shown: a path ending in "/logs/app.log" shows
    // "app.log".
    logFile_ = plainLabel(QString::fromStdString(std::filesystem::path(logger_.currentLogFileURL()).filename().string()),
                          vexoMonospacedFont(VexoTextStyle::caption2), VexoGlassTokens::textMuted());
    logFile_->setObjectName("logFileName");
    chipsRow->addWidget(logFile_, 0, Qt::AlignVCenter);
    column->addLayout(chipsRow);

    versionCard_ = new VexoGlassCard(16, 14, content);
    versionCard_->setObjectName("versionSummaryCard");
    return versionCard_;
}

// The card holds both the empty-state label and the blocks container. rebuildReleases shows
// exactly one of them.
QWidget* VexoVersionAndLogsView::buildReleaseCard()
{
    auto* content = new QWidget;
    auto* column = columnLayout(content, 12);
    column->addWidget(symbolAndText("clock.arrow.circlepath",
                                    text("Release History (CHANGELOG)", "Sürüm Geçmişi (Değişiklik Logu)"),
                                    headlineFont(), VexoGlassTokens::textPrimary()));
    emptyReleases_ = plainLabel(text("No release log records found for this build.",
                                     "Bu derleme için sürüm geçmişi kaydı bulunamadı."),
                                vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textSecondary(), true);
    emptyReleases_->setObjectName("emptyReleasesText");
    column->addWidget(emptyReleases_);
    releaseBlocks_ = new QWidget;
    releaseBlocks_->setObjectName("releaseBlocks");
    // The layout returned here is not kept. rebuildReleases reaches it through
    // releaseBlocks_->layout().
    columnLayout(releaseBlocks_, 12);
    column->addWidget(releaseBlocks_);
    releaseCard_ = new VexoGlassCard(16, 14, content);
    releaseCard_->setObjectName("releaseHistoryCard");
    return releaseCard_;
}

// One record's block: version, build line and date in a header row, then an optional summary and
// one bulleted label per detail.
QWidget* VexoVersionAndLogsView::releaseBlock(const VexoReleaseLogRecord& record)
{
    auto* block = new VexoRoundedFill(VexoGlassTokens::surface1(), 10);
    block->setObjectName("releaseBlock");
    auto* column = columnLayout(block, 5);
    column->setContentsMargins(10, 10, 10, 10);

    auto* headerRow = rowLayout(8);
    const QFont caption2Mono = vexoMonospacedFont(VexoTextStyle::caption2);
    QLabel* version = plainLabel("v" + QString::fromStdString(record.toVersion),
                                 vexoMonospacedFont(VexoTextStyle::subheadline, QFont::Bold),
                                 VexoProductPalettes::accentColor(palette_));
    version->setObjectName("releaseVersion");
    headerRow->addWidget(version, 0, Qt::AlignVCenter);
    // With toBuild 57, bumpKind "patch" and section "fixes", this reads "Build 57 · patch/fixes".
    QLabel* build = plainLabel(QString::fromStdString("Build " + std::to_string(record.toBuild) + " \u00B7 "
                                                      + record.bumpKind + "/" + record.section),
                               caption2Mono, VexoGlassTokens::textSecondary());
    build->setObjectName("releaseBuild");
    headerRow->addWidget(build, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    // Only the timestamp's first ten characters are shown, cut by leadingCharacters.
    QLabel* date = plainLabel(VexoVersionSheetParts::leadingCharacters(QString::fromStdString(record.timestamp), 10),
                              caption2Mono, VexoGlassTokens::textMuted());
    date->setObjectName("releaseDate");
    headerRow->addWidget(date, 0, Qt::AlignVCenter);
    column->addLayout(headerRow);

    const std::string summary = record.localizedSummary(language_);
    // An empty localized summary adds no label, so the details follow the header row directly.
    if (!summary.empty()) {
        QLabel* label = plainLabel(QString::fromStdString(summary), vexoSystemFont(VexoTextStyle::caption, QFont::Medium),
                                   VexoGlassTokens::textPrimary(), true);
        label->setObjectName("releaseSummary");
        column->addWidget(label);
    }
    for (const std::string& detail : record.localizedDetails(language_)) {
        QLabel* label = plainLabel(QString::fromUtf8("\u2022 ") + QString::fromStdString(detail),
                                   vexoSystemFont(VexoTextStyle::caption2), VexoGlassTokens::textSecondary(), true);
        label->setObjectName("releaseDetail");
        column->addWidget(label);
    }
    return block;
}

void VexoVersionAndLogsView::rebuildReleases()
{
    const auto& releases = state_->releases();
    auto* layout = releaseBlocks_->layout();
    // takeAt(0) returns null once the layout is empty, which ends the loop. Each old block's
    // widget is deleted along with its layout item.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The blocks are added in the order of the state's records.
    for (const VexoReleaseLogRecord& record : releases) {
        layout->addWidget(releaseBlock(record));
    }
    emptyReleases_->setVisible(releases.empty());
    releaseBlocks_->setVisible(!releases.empty());
}

// Each call starts a new reading numbered by releasesLoading_. Log reloading runs synchronously
// after the thread is started.
void VexoVersionAndLogsView::reloadAll()
{
    // The history is a file of the installation, read on a thread of its own like every file the window
    // shows; the newest reading wins.
    const std::uint64_t reading = ++releasesLoading_;
    QPointer<VexoVersionAndLogsView> self(this);
    // The lambda captures copies of the name, bundle and fallback, so the worker reads no member
    // of the view. The view itself is reached only through the QPointer on the GUI thread.
    std::thread([self, reading, appName = appName_, bundle = bundle_, fallback = fallbackReleases_]() mutable {
        auto records = VexoReleaseLogReader::loadBundled(appName, bundle);
        // An empty bundled history is replaced by the fallback records; these may be empty too.
        if (records.empty()) {
            records = std::move(fallback);
        }
        // Queued to the application object, so the handler runs on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, reading, records = std::move(records)]() mutable {
                // A reading whose number is no longer current is dropped. If call 1 finishes after
                // call 2 started, releasesLoading_ is 2, so call 1's records are discarded and
                // isLoadingReleases stays true until reading 2 lands.
                if (self && reading == self->releasesLoading_) {
                    self->releasesShown_ = reading;
                    self->state_->setReleases(std::move(records));
                }
            },
            Qt::QueuedConnection);
    }).detach();
    logs_->reload();
}

void VexoVersionAndLogsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window coming back from the task bar is not a new showing.
    if (!event->spontaneous()) {
        reloadAll();
    }
}
