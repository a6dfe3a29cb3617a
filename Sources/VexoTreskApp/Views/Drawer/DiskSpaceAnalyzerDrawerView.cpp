/*
 * Builds the Disk Usage drawer and keeps it in step with the model. A header holds the intro or
 * the report's root and counts, plus the analyse button with its spinner. Below sit either the
 * report (a segmented bar over a scrolling column of item rows) or a centred empty-state message.
 * studioChanged and activePaneTabsChanged call refreshReport, refreshButton and retranslate, which
 * only read the model. Rows are created on demand by rowAt, then hidden and reused rather than
 * deleted; shownRows_ counts the visible ones from the top.
 */
#include "VexoTreskApp/Views/Drawer/DiskSpaceAnalyzerDrawerView.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/RowActionPressGuard.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageItemRow.h"
#include "VexoTreskApp/Views/Drawer/DiskUsageSegmentedBar.h"
#include "VexoTreskApp/Views/Inspector/InspectorPlainButton.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

QLabel* plainLabel(const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Plain text keeps folder and file names from being read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    // The colour goes through the palette's WindowText role, the role QLabel paints its text with.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

const QColor& DiskSpaceAnalyzerDrawerView::segmentColor(std::size_t position)
{
    // Built once on first call; the returned reference stays valid for the program's life.
    static const std::array<QColor, 8> colors{
        QColor(56, 189, 248), QColor(34, 211, 238), QColor(129, 140, 248), QColor(52, 211, 153),
        QColor(251, 191, 36), QColor(251, 113, 133), QColor(192, 132, 252), QColor(148, 163, 184),
    };
    // Example: position 9 gives colors[1], the same as position 1.
    return colors[position % colors.size()];
}

DiskSpaceAnalyzerDrawerView::DiskSpaceAnalyzerDrawerView(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("diskUsageContent"));
    // Guards the row buttons' presses, since rows are reused for other items when reports change.
    pressGuard_ = new RowActionPressGuard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->setSpacing(10);
    intro_ = plainLabel(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold), QColor(255, 255, 255), this);
    root_ = plainLabel(vexoMonospacedFont(12, QFont::Bold), QColor(255, 255, 255), this);
    counts_ = plainLabel(vexoMonospacedFont(10.5), VexoGlassTokens::textMuted(), this);
    header->addWidget(intro_, 0, Qt::AlignVCenter);
    header->addWidget(root_, 0, Qt::AlignVCenter);
    header->addWidget(counts_, 0, Qt::AlignVCenter);
    header->addStretch(1);
    analyze_ = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, this);
    analyze_->setObjectName(QStringLiteral("diskUsageAnalyzeButton"));
    analyze_->setSymbolName(QStringLiteral("chart.pie.fill"));
    spinner_ = new VexoActivitySpinner(12, VexoGlassTokens::textPrimary());
    analyze_->setLeadingWidget(spinner_, 0);
    // The button only asks the model to analyse; the result arrives later through studioChanged.
    connect(analyze_, &QAbstractButton::clicked, this, [this] { modelSignals_.model().analyzeActiveFolderDiskUsage(); });
    header->addWidget(analyze_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    report_ = new QWidget(this);
    auto* reportColumn = new QVBoxLayout(report_);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    reportColumn->setSpacing(8);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(12, 0, 12, 0);
    bar_ = new DiskUsageSegmentedBar(report_);
    barRow->addWidget(bar_);
    reportColumn->addLayout(barRow);
    scroll_ = new QScrollArea(report_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget below gives the scroll area ownership of it.
    auto* rowsHost = new QWidget;
    rowColumn_ = new QVBoxLayout(rowsHost);
    rowColumn_->setContentsMargins(12, 0, 12, 0);
    rowColumn_->setSpacing(4);
    // The closing stretch keeps the rows packed at the top; rowAt inserts each new row before it.
    rowColumn_->addStretch(1);
    scroll_->setWidget(rowsHost);
    // The scroll area turns its widget's fill on; the drawer's ground shows through instead.
    rowsHost->setAutoFillBackground(false);
    reportColumn->addWidget(scroll_, 1);
    column->addWidget(report_, 1);

    // Shown instead of the report area whenever there is no report or the report has no items.
    emptyBox_ = new QWidget(this);
    auto* emptyColumn = new QVBoxLayout(emptyBox_);
    emptyColumn->setContentsMargins(12, 0, 12, 0);
    emptyColumn->addStretch(1);
    empty_ = plainLabel(vexoSystemFont(VexoTextStyle::caption), VexoGlassTokens::textMuted(), emptyBox_);
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setWordWrap(true);
    emptyColumn->addWidget(empty_);
    emptyColumn->addStretch(1);
    column->addWidget(emptyBox_, 1);

    // Fills text and state once from the model as it is now, before the signal handlers take over.
    retranslate();
    refreshReport();
    refreshButton();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        switch (property) {
        case StudioProperty::diskUsageReport:
            refreshReport();
            break;
        case StudioProperty::isAnalyzingDiskUsage:
        case StudioProperty::activePaneIndex:
            refreshButton();
            break;
        // A settings change may switch the language, so all texts are set again.
        case StudioProperty::settings:
            retranslate();
            refreshReport();
            refreshButton();
            break;
        default:
            break;
        }
    });
    // The button enables as soon as the active pane reaches a local folder.
    connect(&modelSignals_, &TreskModelSignals::activePaneTabsChanged, this, [this] { refreshButton(); });
}

std::vector<DiskUsageItemRow*> DiskSpaceAnalyzerDrawerView::rows() const
{
    // shownRows_ never exceeds rows_.size(), because refreshReport creates a row through rowAt for
    // each position it counts.
    return {rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(shownRows_)};
}

DiskUsageItemRow* DiskSpaceAnalyzerDrawerView::rowAt(std::size_t position)
{
    // Grows one row at a time, so each new row's position equals its index in rows_.
    while (rows_.size() <= position) {
        auto* row = new DiskUsageItemRow(rows_.size());
        // Opening a row navigates the active pane into that folder, records it as recent,
        // publishes the live tile and at once analyses the new folder.
        connect(row, &DiskUsageItemRow::openRequested, this, [this](const std::string& url) {
            auto& model = modelSignals_.model();
            model.activePane().navigate(VirtualLocation::local(url), true);
            model.recordRecentPath(url);
            model.publishLiveTile();
            model.analyzeActiveFolderDiskUsage();
        });
        connect(row, &DiskUsageItemRow::trashRequested, this,
                [this](const std::string& url) { modelSignals_.model().trashSingleURLFromAnalyzer(url); });
        // A row stands for the next item once a new report arrives: a click's later presses stay off it.
        for (QAbstractButton* button : {static_cast<QAbstractButton*>(row->openButton()),
                                        static_cast<QAbstractButton*>(row->trashButton())}) {
            // The target is read at press time, so it carries the row's current position and URL,
            // not those from when the row was made.
            pressGuard_->watch(button, [row] {
                return RowActionPressGuard::Target{static_cast<int>(row->position()),
                                                   QString::fromStdString(row->url())};
            });
        }
        // Before the closing stretch.
        rowColumn_->insertWidget(static_cast<int>(rows_.size()), row);
        // insertWidget used rows_.size() before this push, which is the index just before the
        // closing stretch.
        rows_.push_back(row);
    }
    return rows_[position];
}

void DiskSpaceAnalyzerDrawerView::retranslate()
{
    const VexoLanguage language = modelSignals_.model().settings->language;
    intro_->setText(QString::fromStdString(
        vexoText("Disk Space Analyzer — find largest subfolders & files in active folder",
                 "Disk Alanı Çözümleyici — aktif klasörde en çok yer kaplayan öğeleri bulun", language)));
    empty_->setText(QString::fromStdString(vexoText(
        "Click 'Analyze Active Folder' (Ctrl+Alt+U) to visualize subfolder & file storage breakdown.",
        "Klasör ve dosya depolama dağılımını görmek için 'Aktif Klasörü Analiz Et'e (Ctrl+Alt+U) tıklayın.",
        language)));
}

void DiskSpaceAnalyzerDrawerView::refreshReport()
{
    const auto& model = modelSignals_.model();
    // An empty optional means no analysis has been published yet.
    const std::optional<DiskUsageReport>& report = *model.diskUsageReport;
    const VexoLanguage language = model.settings->language;
    // The intro shows only without a report; root and counts show only with one, even when it has
    // no items.
    intro_->setVisible(!report);
    root_->setVisible(report.has_value());
    counts_->setVisible(report.has_value());
    // A report with no items still shows its header, but the empty message replaces the bar and
    // rows.
    const bool hasItems = report && !report->items.empty();
    if (report) {
        root_->setText(QString::fromStdString(vexo::pathtext::lastPathComponent(report->rootURL) + " — "
                                              + VexoByteFormatter::format(report->totalBytes)));
        // Example: 12 items found in 0.347 seconds reads as "(12 items · 0.35s)".
        counts_->setText(QString::fromStdString(fmt::format("({} {} · {:.2f}s)", report->items.size(),
                                                            vexoText("items", "öğe", language),
                                                            report->durationSeconds)));
    }
    // Example: 57 items show 40 rows; the rest appear only in the bar.
    const std::size_t count = hasItems ? std::min(report->items.size(), kMaximumRows) : 0;
    for (std::size_t position = 0; position < count; ++position) {
        DiskUsageItemRow* row = rowAt(position);
        row->setItem(report->items[position], language);
        row->setVisible(true);
    }
    // Rows past the count are hidden, not deleted, so a later, longer report reuses them.
    for (std::size_t position = count; position < rows_.size(); ++position) {
        rows_[position]->setVisible(false);
    }
    shownRows_ = count;
    // Not a conditional expression: that would copy the whole report to keep eight of its items.
    static const std::vector<DiskUsageBreakdownItem> none;
    bar_->setItems(hasItems ? report->items : none);
    report_->setVisible(hasItems);
    emptyBox_->setVisible(!hasItems);
}

void DiskSpaceAnalyzerDrawerView::refreshButton()
{
    const auto& model = modelSignals_.model();
    const bool analyzing = *model.isAnalyzingDiskUsage;
    // Enabled only while no analysis runs and the active pane is at a local folder.
    analyze_->setEnabled(!analyzing && model.activePane().currentLocalDirectory().has_value());
    spinner_->setVisible(analyzing);
    // While analysing, both symbol and text are cleared, so only the spinner shows.
    analyze_->setSymbolName(analyzing ? QString() : QStringLiteral("chart.pie.fill"));
    analyze_->setText(analyzing ? QString()
                                : QString::fromStdString(vexoText("Analyze Active Folder", "Aktif Klasörü Analiz Et",
                                                                  model.settings->language)));
    // The size hint changes with the text, so the layout is asked to measure the button again.
    analyze_->updateGeometry();
    analyze_->update();
}

} // namespace vexo::app
