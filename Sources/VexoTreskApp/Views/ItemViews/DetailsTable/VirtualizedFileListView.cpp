#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListView.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>

#include "VexoKit/Platform/Date.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/CheckboxCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/NameEntryCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/PlainTextCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/SizeBarCellView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableCellPainting.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableHeaderView.h"
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"
#include "VexoTreskApp/Views/ItemViews/ItemViewParts.h"

namespace vexo::app {

namespace {

// The widest text a date or size cell can show, with the cell's insets: dates of two-digit fields in the
// morning and the evening, and sizes just below each unit's step.
int leastTextWidth(TreskTableColumn column)
{
    QStringList samples;
    int insets = 0;
    QFont font;
    switch (column) {
    case TreskTableColumn::date:
    case TreskTableColumn::created:
        for (const int hour : {10, 22}) {
            const QDateTime moment(QDate(2026, 12, 28), QTime(hour, 58, 58), Qt::UTC);
            samples << LocaleFormat::dateTime(vexo::Date::fromUnixSeconds(static_cast<double>(moment.toSecsSinceEpoch())));
        }
        font = PlainTextCellView::fontFor(column);
        insets = 2 * PlainTextCellView::kInset;
        break;
    case TreskTableColumn::size:
        for (const std::int64_t bytes : {std::int64_t{999}, std::int64_t{999'949}, std::int64_t{999'949'999},
                                         std::int64_t{999'949'999'999}, std::int64_t{999'949'999'999'999}}) {
            samples << QString::fromStdString(VexoByteFormatter::format(bytes));
        }
        font = SizeBarCellView::textFont();
        insets = SizeBarCellView::kLeadingInset + SizeBarCellView::kTrailingInset;
        break;
    default:
        return 0;
    }
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& sample : samples) {
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    }
    // A pixel either side for the cell's rounding.
    return widest + insets + 2;
}

} // namespace

namespace {

// The scroller in the table's dark look, drawn only where it is needed.

} // namespace

VirtualizedFileListView::VirtualizedFileListView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
    , paneIndex_(paneIndex)
{
    vexo::viewmodel::TreskStudioViewModel& studio = modelSignals_.model();
    const TreskSettings& settings = *studio.settings;
    model_ = new TreskFileTableModel(studio, pane(), this);

    table_ = new InteractiveTreskTableView(this);
    table_->setHorizontalHeader(new TreskTableHeaderView(table_));
    table_->setModel(model_);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->verticalScrollBar()->setStyleSheet(QString::fromLatin1(itemviews::kScrollerStyle));
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No ground of its own: the pane's shows through.
    table_->setAttribute(Qt::WA_TranslucentBackground);
    table_->viewport()->setAutoFillBackground(false);
    table_->setAutoFillBackground(false);
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    // The view asks the style for a row panel under each cell; with these clear it draws nothing, and the
    // cells alone show the selection in the table's own colours.
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::AlternateBase, Qt::transparent);
    table_->setPalette(palette);
    table_->setAlternatingRowColors(false);
    table_->setShowGrid(false);
    table_->setWordWrap(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setFocusPolicy(Qt::StrongFocus);
    table_->setTabKeyNavigation(false);
    table_->setCornerButtonEnabled(false);
    // The table's own handlers draw the drop place; Qt's indicator line stays off.
    table_->setDragEnabled(true);
    table_->setAcceptDrops(true);
    table_->setDropIndicatorShown(false);
    table_->setDragPictureColumn(static_cast<int>(TreskTableColumn::name));

    QHeaderView* rows = table_->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize((settings.compactRowDensity ? kCompactRowHeight : kRowHeight)
                                + TreskTableCellPainting::kRowGap);

    table_->setCheckboxColumn(static_cast<int>(TreskTableColumn::check));
    QHeaderView* header = table_->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Interactive);
    table_->setFirstToGiveWay(static_cast<int>(TreskTableColumn::name));
    for (const auto& spec : Coordinator::columnSpecs()) {
        const int column = static_cast<int>(spec.column);
        // Dates and sizes keep their whole text at their least width, whatever the locale writes.
        const int least = std::max(spec.minimum, leastTextWidth(spec.column));
        table_->setColumnBounds(column, least, spec.maximum > 0 ? std::max(spec.maximum, least) : 0);
        table_->setColumnWidth(column, std::max(spec.width, least));
        switch (spec.column) {
        case TreskTableColumn::check:
            table_->setItemDelegateForColumn(column, new CheckboxCellView(*model_, table_));
            break;
        case TreskTableColumn::name:
            table_->setItemDelegateForColumn(column, new NameEntryCellView(*model_, table_));
            break;
        case TreskTableColumn::size:
            table_->setItemDelegateForColumn(column, new SizeBarCellView(*model_, table_));
            break;
        default:
            table_->setItemDelegateForColumn(column, new PlainTextCellView(*model_, spec.column, table_));
            break;
        }
    }
    const ExplorerColumnVisibility& columns = settings.columns;
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::check), !settings.showItemCheckboxes);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::date), !columns.showDateModified);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::created), !columns.showDateCreated);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::kind), !columns.showType);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::ext), !columns.showExtension);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::size), !columns.showSize);
    table_->setColumnHidden(static_cast<int>(TreskTableColumn::perms), !columns.showPosix);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);

    coordinator_ = new Coordinator(*this, *table_, *model_, modelSignals_, paneIndex_);
    // The first update always selects the model's selection (the last revision starts unknown).
    coordinator_->update();
}

VirtualizedFileListView::~VirtualizedFileListView()
{
    // The coordinator and the table go before the rows they read.
    delete coordinator_;
    delete table_;
}

vexo::viewmodel::TreskPaneState& VirtualizedFileListView::pane() const { return modelSignals_.model().pane(paneIndex_); }

vexo::viewmodel::TreskStudioViewModel& VirtualizedFileListView::viewModel() const { return modelSignals_.model(); }

} // namespace vexo::app
