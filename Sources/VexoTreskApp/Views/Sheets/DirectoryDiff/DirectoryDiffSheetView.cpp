/*
 * Shows a folder comparison from the studio view model and lets the user filter it, re-scan and
 * start a sync. Controls write straight into the view model's properties (hash switch, filter,
 * sync mode) or call its actions. The sheet then updates only through studioChanged, which
 * onStudioChanged routes to the matching refresh. refreshReport recounts the pill totals and feeds
 * the row model; refreshContent picks the progress, list or empty page of the stack;
 * refreshControls mirrors model values back into widgets with their signals blocked. Each
 * diffReport change calls setRows again, so the row model always points at the current report.
 */
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffSheetView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/QtText.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Sheets/DirectoryDiff/DirectoryDiffRowList.h"
#include "VexoTreskApp/Views/Sheets/SheetParts.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

namespace {

// The right side's colour, shared by the right badge and the Only Right pill.
QColor onlyRightColor() { return QColor(169, 139, 255); }

// One filter pill: its English and Turkish titles, the status filter it sets (nullopt meaning
// every difference), and whether a count is appended.
struct PillSpec {
    const char* titleEn;
    const char* titleTr;
    std::optional<DiffItemStatus> status;
    bool counted;
};

// Position matters: the index selects the pillColor case and the pillCounts_ slot. refreshReport
// fills slots 0, 1, 2 and 5, which is why only those pills are counted.
constexpr PillSpec kPills[DirectoryDiffSheetView::kPillCount] = {
    {"All Differences", "Tüm Farklar", std::nullopt, true},
    {"Only Left", "Sadece Sol", DiffItemStatus::onlyLeft, true},
    {"Only Right", "Sadece Sağ", DiffItemStatus::onlyRight, true},
    {"Left Newer", "Sol Yeni", DiffItemStatus::newerLeft, false},
    {"Right Newer", "Sağ Yeni", DiffItemStatus::newerRight, false},
    {"Identical", "Aynı", DiffItemStatus::identical, true},
};

// Colour by position in kPills; index 5 (Identical) and any higher index get the muted colour.
QColor pillColor(int index)
{
    switch (index) {
    case 0: return Qt::white;
    case 1: return TreskVisualStyle::accent();
    case 2: return onlyRightColor();
    case 3: return TreskVisualStyle::success();
    case 4: return TreskVisualStyle::warning();
    default: return VexoGlassTokens::textMuted();
    }
}

// The combo box order. Each item stores its mode as int data, and retranslate labels combo row i
// with kSyncModes[i].
constexpr DirectorySyncMode kSyncModes[] = {
    DirectorySyncMode::leftToRight,
    DirectorySyncMode::rightToLeft,
    DirectorySyncMode::twoWayNewest,
    DirectorySyncMode::mirrorLeftToRight,
};

} // namespace

// One status of the filter: a capsule, white and black when chosen, tinted otherwise.
class DiffFilterPill : public QAbstractButton {
public:
    // The colour is kept for both the tinted fill and the focus ring.
    DiffFilterPill(QColor color, QWidget* parent)
        : QAbstractButton(parent)
        , color_(std::move(color))
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // Tab focus only: a mouse click does not focus the pill, so clicking never draws the focus
        // ring.
        setFocusPolicy(Qt::TabFocus);
    }

    void setSelected(bool selected)
    {
        // Selection switches the label to bold, which widens the text, so the geometry is
        // recomputed as well as repainted.
        if (selected != selected_) {
            selected_ = selected;
            updateGeometry();
            update();
        }
    }
    bool isSelected() const { return selected_; }
    void setTitle(const QString& title)
    {
        // Titles carry counts that change with each report; an unchanged title skips the relayout.
        if (title != text()) {
            setText(title);
            setAccessibleName(title);
            updateGeometry();
        }
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(labelFont());
        // Adds 18 px of width (9 each side) and 8 px of height around the label.
        return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 18)),
                static_cast<int>(std::ceil(metrics.height() + 8))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // Selected pills draw white with black text; others draw a 14 % tint of their colour with
        // coloured text.
        painter.fillPath(vexoCapsule(bounds), selected_ ? QColor(Qt::white) : vexoColorWithOpacity(color_, 0.14));
        painter.setFont(labelFont());
        painter.setPen(selected_ ? QColor(Qt::black) : color_);
        painter.drawText(bounds, Qt::AlignCenter, text());
        // The focus ring is drawn inside the capsule's edge at 1.2 px.
        if (hasFocus()) {
            painter.setPen(QPen(vexoColorWithOpacity(color_, 0.9), 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(vexoInsideBorderPath(bounds, bounds.height() / 2, 1.2));
        }
    }

private:
    // The weight depends on selection, which is why sizeHint changes with setSelected.
    QFont labelFont() const { return vexoSystemFont(10.5, selected_ ? QFont::Bold : QFont::Medium); }

    QColor color_;
    bool selected_ = false;
};

// A root: its side's label in the side's colour, then the path shortened in the middle.
class DiffPathBadge : public SheetPanel {
public:
    // The border uses the side's colour at 35 % opacity.
    DiffPathBadge(const QColor& color, QWidget* parent)
        : SheetPanel(VexoGlassTokens::surface1(), 8, vexoColorWithOpacity(color, 0.35), 0.8, parent)
    {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        label_ = TreskSheetScaffold::textLabel(vexoMonospacedFont(9.5, QFont::Bold), color, this);
        row->addWidget(label_);
        // The path is elided in the middle and takes the row's remaining width through stretch 1.
        path_ = new SheetElidedLabel(vexoMonospacedFont(11), Qt::white, Qt::ElideMiddle, this);
        row->addWidget(path_, 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setLabel(const QString& text) { label_->setText(text); }
    void setPath(const QString& path) { path_->setText(path); }
    QString path() const { return path_->text(); }

private:
    QLabel* label_;
    SheetElidedLabel* path_;
};

DirectoryDiffSheetView::DirectoryDiffSheetView(TreskModelSignals& modelSignals,
                                               QWidget* parent)
    : TreskSheetScaffold(QSize(kWidth, kHeight), 12, kPadding, parent)
    , viewModel_(modelSignals.model())
    , modelSignals_(&modelSignals)
{
    setObjectName(QStringLiteral("directoryDiffSheet"));
    // The title row holds the hash switch and the re-scan button, pushed to the right by the
    // stretch.
    title_ = addTitleRow(QStringLiteral("arrow.left.arrow.right.square.fill"), Qt::white, VexoTextStyle::headline + 2,
                         false, 6);
    title_.row->addStretch(1);
    hashSwitch_ = new QCheckBox(this);
    hashSwitch_->setObjectName(QStringLiteral("compareByHash"));
    hashSwitch_->setFont(vexoSystemFont(11));
    setLabelColor(hashSwitch_, Qt::white);
    // clicked fires for user clicks but not for setChecked, so refreshControls cannot write back
    // into the model. The diffCompareByHash notification that follows runs the diff again.
    connect(hashSwitch_, &QCheckBox::clicked, this, [this](bool on) { viewModel_.diffCompareByHash = on; });
    title_.row->addWidget(hashSwitch_, 0, Qt::AlignVCenter);
    rescan_ = secondaryButton(QString(), this);
    rescan_->setObjectName(QStringLiteral("rescan"));
    rescan_->setSymbolName(QStringLiteral("arrow.clockwise"));
    // Runs the comparison again with the current settings.
    connect(rescan_, &QAbstractButton::clicked, this, [this] { viewModel_.runDirectoryDiff(); });
    title_.row->addWidget(rescan_, 0, Qt::AlignVCenter);

    rootsRow_ = new QWidget(this);
    rootsRow_->setObjectName(QStringLiteral("diffRoots"));
    auto* roots = new QHBoxLayout(rootsRow_);
    roots->setContentsMargins(0, 0, 0, 0);
    roots->setSpacing(10);
    leftBadge_ = new DiffPathBadge(TreskVisualStyle::accent(), rootsRow_);
    rightBadge_ = new DiffPathBadge(onlyRightColor(), rootsRow_);
    roots->addWidget(leftBadge_, 1);
    roots->addWidget(symbolLabel(QStringLiteral("arrow.left.arrow.right"), 13, VexoGlassTokens::textMuted(), rootsRow_),
                     0, Qt::AlignVCenter);
    roots->addWidget(rightBadge_, 1);
    column()->addWidget(rootsRow_);

    filterRow_ = new QWidget(this);
    filterRow_->setObjectName(QStringLiteral("diffFilters"));
    auto* filters = new QHBoxLayout(filterRow_);
    filters->setContentsMargins(0, 0, 0, 0);
    filters->setSpacing(8);
    for (int index = 0; index < kPillCount; ++index) {
        auto* pill = new DiffFilterPill(pillColor(index), filterRow_);
        connect(pill, &QAbstractButton::clicked, this,
                [this, status = kPills[index].status] { viewModel_.diffStatusFilter = status; });
        pills_[static_cast<std::size_t>(index)] = pill;
        filters->addWidget(pill);
    }
    filters->addStretch(1);
    column()->addWidget(filterRow_);

    contentStack_ = new QStackedWidget(this);
    contentStack_->setObjectName(QStringLiteral("diffContent"));
    // Stack page order is progress 0, list 1, empty 2; content() and refreshContent rely on it.
    auto* progressPage = new QWidget(contentStack_);
    auto* progressColumn = new QVBoxLayout(progressPage);
    progressColumn->addStretch(1);
    auto* spinner = new QProgressBar(progressPage);
    // A 0..0 range turns QProgressBar into an indeterminate busy indicator.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    progressColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    progressLabel_ = textLabel(vexoSystemFont(VexoTextStyle::callout), Qt::white, progressPage);
    progressLabel_->setObjectName(QStringLiteral("diffProgress"));
    progressColumn->addWidget(progressLabel_, 0, Qt::AlignHCenter);
    progressColumn->addStretch(1);
    contentStack_->addWidget(progressPage);

    rowModel_ = new DirectoryDiffRowListModel(this);
    rowList_ = new QListView(contentStack_);
    rowList_->setObjectName(QStringLiteral("diffRows"));
    rowList_->setModel(rowModel_);
    rowList_->setItemDelegate(new DirectoryDiffRowDelegate(rowList_));
    // Uniform sizes are valid because the delegate's height does not depend on the row.
    rowList_->setUniformItemSizes(true);
    rowList_->setSelectionMode(QAbstractItemView::NoSelection);
    rowList_->setFocusPolicy(Qt::NoFocus);
    rowList_->setFrameShape(QFrame::NoFrame);
    // An always-shown scroll bar keeps the row width the same whether or not the list overflows.
    rowList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rowList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rowList_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The viewport paints no background, so the sheet shows through between tiles.
    rowList_->viewport()->setAutoFillBackground(false);
    contentStack_->addWidget(rowList_);

    auto* emptyPage = new QWidget(contentStack_);
    auto* emptyColumn = new QVBoxLayout(emptyPage);
    emptyColumn->addStretch(1);
    auto* emptyLine = new QHBoxLayout();
    emptyLine->setSpacing(6);
    emptyLine->addStretch(1);
    emptyLine->addWidget(symbolLabel(QStringLiteral("checkmark.seal.fill"), 14, TreskVisualStyle::success(), emptyPage),
                         0, Qt::AlignVCenter);
    emptyLabel_ = textLabel(vexoSystemFont(VexoTextStyle::callout, QFont::DemiBold), TreskVisualStyle::success(),
                            emptyPage);
    emptyLabel_->setObjectName(QStringLiteral("diffEmpty"));
    emptyLine->addWidget(emptyLabel_, 0, Qt::AlignVCenter);
    emptyLine->addStretch(1);
    emptyColumn->addLayout(emptyLine);
    emptyColumn->addStretch(1);
    contentStack_->addWidget(emptyPage);
    column()->addWidget(contentStack_, 1);

    syncModeLabel_ = textLabel(vexoSystemFont(11), Qt::white, this);
    syncModePicker_ = new QComboBox(this);
    syncModePicker_->setObjectName(QStringLiteral("syncMode"));
    for (DirectorySyncMode mode : kSyncModes) {
        // Item texts stay empty until retranslate fills in the localized labels.
        syncModePicker_->addItem(QString(), static_cast<int>(mode));
    }
    // activated fires only for a user's choice, not for setCurrentIndex in refreshControls.
    connect(syncModePicker_, &QComboBox::activated, this, [this](int index) {
        viewModel_.diffSyncMode = static_cast<DirectorySyncMode>(syncModePicker_->itemData(index).toInt());
    });
    auto* picker = new QWidget(this);
    auto* pickerLine = new QHBoxLayout(picker);
    pickerLine->setContentsMargins(0, 0, 0, 0);
    pickerLine->setSpacing(6);
    pickerLine->addWidget(syncModeLabel_);
    pickerLine->addWidget(syncModePicker_, 1);
    picker->setFixedWidth(300);
    close_ = secondaryButton(QString(), this);
    close_->setObjectName(QStringLiteral("closeDiff"));
    // Close only asks the host to dismiss the sheet.
    connect(close_, &QAbstractButton::clicked, this, &DirectoryDiffSheetView::closed);
    execute_ = primaryButton(QString(), this);
    execute_->setObjectName(QStringLiteral("executeSync"));
    connect(execute_, &QAbstractButton::clicked, this, [this] { viewModel_.executeDirectorySync(); });
    addButtonRow({picker}, {close_, execute_}, 10);

    // refreshReport fills the counts and rows before retranslate builds pill titles and picks the
    // page. The model is subscribed last, so nothing fires during construction.
    refreshReport();
    retranslate();
    connect(modelSignals_, &TreskModelSignals::studioChanged, this,
            [this](StudioProperty property) { onStudioChanged(static_cast<int>(property)); });
}

DirectoryDiffSheetView::~DirectoryDiffSheetView() = default;

void DirectoryDiffSheetView::onStudioChanged(int property)
{
    // Each property refreshes only the parts that depend on it.
    switch (static_cast<StudioProperty>(property)) {
    case StudioProperty::settings: retranslate(); break;
    case StudioProperty::diffReport: refreshReport(); break;
    // A filter change rebuilds the rows and moves the selection; the counts stay the same.
    case StudioProperty::diffStatusFilter:
        refreshRows();
        refreshPills();
        break;
    // The comparing and syncing flags decide which page shows.
    case StudioProperty::isComparingDiff:
    case StudioProperty::isSyncingDiff: refreshContent(); break;
    case StudioProperty::diffSyncMode: refreshControls(); break;
    case StudioProperty::diffCompareByHash:
        refreshControls();
        // Every change of the switch while the sheet shows compares again; showing it starts nothing.
        viewModel_.runDirectoryDiff();
        break;
    default: break;
    }
}

DirectoryDiffSheetView::Content DirectoryDiffSheetView::content() const
{
    // Maps the stack page back to the Content value; any index past 1 counts as empty.
    switch (contentStack_->currentIndex()) {
    case 0: return Content::progress;
    case 1: return Content::list;
    default: return Content::empty;
    }
}

// at() throws std::out_of_range for an index outside 0 to kPillCount − 1.
QAbstractButton* DirectoryDiffSheetView::filterPill(int index) const { return pills_.at(static_cast<std::size_t>(index)); }

QString DirectoryDiffSheetView::pillTitle(int index) const { return pills_.at(static_cast<std::size_t>(index))->text(); }

bool DirectoryDiffSheetView::isPillSelected(int index) const
{
    return pills_.at(static_cast<std::size_t>(index))->isSelected();
}

QString DirectoryDiffSheetView::leftRootText() const { return leftBadge_->path(); }

QString DirectoryDiffSheetView::rightRootText() const { return rightBadge_->path(); }

void DirectoryDiffSheetView::retranslate()
{
    // Chooses the English or Turkish text through the view model's current language.
    const auto text = [this](std::string_view en, std::string_view tr) { return qs(viewModel_.text(en, tr)); };
    title_.title->setText(
        text("Two-Pane Directory Diff & Safe Sync", "Çift Panelli Klasör Karşılaştırma & Güvenli Eşitleme"));
    hashSwitch_->setText(text("Compare SHA-256 Hash", "SHA-256 ile Karşılaştır"));
    rescan_->setText(text("Re-Scan", "Yeniden Tara"));
    leftBadge_->setLabel(text("LEFT", "SOL"));
    rightBadge_->setLabel(text("RIGHT", "SAĞ"));
    emptyLabel_->setText(text("Folders match cleanly with no differences in this filter.",
                              "Bu filtrede klasörler arasında fark yok."));
    syncModeLabel_->setText(text("Sync Mode", "Eşitleme Modu"));
    // The language is read directly for the mode labels and the row model's status labels.
    const VexoLanguage language = viewModel_.settings->language;
    for (int index = 0; index < syncModePicker_->count(); ++index) {
        syncModePicker_->setItemText(index, qs(label(kSyncModes[index], language)));
    }
    close_->setText(text("Close", "Kapat"));
    execute_->setText(text("Execute Sync", "Eşitlemeyi Uygula"));
    rowModel_->setLanguage(language);
    // Rebuilds the pill titles, the progress text and the control states in the new language.
    refreshPills();
    refreshContent();
    refreshControls();
}

void DirectoryDiffSheetView::refreshReport()
{
    // Dereferences the view model's property to the optional report it holds.
    const std::optional<DirectoryDiffReport>& report = *viewModel_.diffReport;
    rootsRow_->setVisible(report.has_value());
    filterRow_->setVisible(report.has_value());
    // Counts are zeroed first, so with no report every counted pill shows (0).
    pillCounts_.fill(0);
    if (report) {
        leftBadge_->setPath(qs(report->leftRoot));
        rightBadge_->setPath(qs(report->rightRoot));
        for (const DirectoryDiffItem& item : report->items) {
            switch (item.status()) {
            case DiffItemStatus::onlyLeft: ++pillCounts_[1]; break;
            case DiffItemStatus::onlyRight: ++pillCounts_[2]; break;
            case DiffItemStatus::identical: ++pillCounts_[5]; break;
            default: break;
            }
        }
        // All Differences is every item minus the identical ones: 10 items with 3 identical give
        // 7. This matches the unfiltered row count of setRows.
        pillCounts_[0] = static_cast<std::int64_t>(report->items.size()) - pillCounts_[5];
    }
    refreshRows();
    refreshPills();
}

void DirectoryDiffSheetView::refreshRows()
{
    const std::optional<DirectoryDiffReport>& report = *viewModel_.diffReport;
    // Passes a pointer into the view model's optional, or null when there is no report.
    rowModel_->setRows(report ? &*report : nullptr, *viewModel_.diffStatusFilter);
    refreshContent();
}

void DirectoryDiffSheetView::refreshPills()
{
    const std::optional<DiffItemStatus>& filter = *viewModel_.diffStatusFilter;
    for (int index = 0; index < kPillCount; ++index) {
        const PillSpec& spec = kPills[index];
        QString title = qs(viewModel_.text(spec.titleEn, spec.titleTr));
        if (spec.counted) {
            // Appends the count, for example " (4)" after the Only Left title.
            title += QStringLiteral(" (%1)").arg(pillCounts_[static_cast<std::size_t>(index)]);
        }
        DiffFilterPill* pill = pills_[static_cast<std::size_t>(index)];
        pill->setTitle(title);
        // Comparing optionals, a nullopt filter selects All Differences, whose status is also
        // nullopt.
        pill->setSelected(filter == spec.status);
    }
}

void DirectoryDiffSheetView::refreshContent()
{
    // Syncing takes precedence over comparing when both flags are set.
    if (*viewModel_.isSyncingDiff) {
        progressLabel_->setText(qs(viewModel_.text("Syncing folders…", "Klasörler eşitleniyor…")));
        contentStack_->setCurrentIndex(0);
    } else if (*viewModel_.isComparingDiff) {
        progressLabel_->setText(qs(viewModel_.text("Comparing folders…", "Klasörler karşılaştırılıyor…")));
        contentStack_->setCurrentIndex(0);
    } else {
        // The empty page shows when the filter leaves no rows, and also when there is no report at
        // all.
        contentStack_->setCurrentIndex(rowModel_->rowCount() > 0 ? 1 : 2);
    }
    // The Execute button depends on the same flags, so controls are refreshed after every page
    // change.
    refreshControls();
}

void DirectoryDiffSheetView::refreshControls()
{
    {
        // Blocks the widget's signals while the model value is mirrored back.
        const QSignalBlocker blocker(hashSwitch_);
        hashSwitch_->setChecked(*viewModel_.diffCompareByHash);
    }
    {
        const QSignalBlocker blocker(syncModePicker_);
        // findData returns −1 for a mode not in the list, which leaves the combo box with no
        // selection.
        syncModePicker_->setCurrentIndex(syncModePicker_->findData(static_cast<int>(*viewModel_.diffSyncMode)));
    }
    // Sync can run only with a report present and no comparison or sync in progress.
    execute_->setEnabled(viewModel_.diffReport->has_value() && !*viewModel_.isComparingDiff
                         && !*viewModel_.isSyncingDiff);
}

} // namespace vexo::app
