/*
 * Keeps a column of TransferJobRow widgets in step with the model's transfer queue, above a
 * stretch and after the empty-queue text. refresh reads the queue and language, drops the rows of
 * ids no longer present, makes rows for new ids with their cancel wired to the model, hands every
 * snapshot to its row and reorders the layout only when the id order changed. A change of the
 * transfer jobs refreshes; a change of settings retranslates first, then refreshes.
 */
#include "VexoTreskApp/Views/Drawer/TransfersDrawerTab.h"

#include <QVBoxLayout>

#include <set>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Drawer/TransferJobRow.h"

namespace vexo::app {

using vexo::viewmodel::StudioProperty;

TransfersDrawerTab::TransfersDrawerTab(TreskModelSignals& modelSignals, QWidget* parent)
    : QWidget(parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("transfersContent"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(10, 10, 10, 10);
    column_->setSpacing(6);
    empty_ = new QLabel(this);
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    empty_->setFont(vexoSystemFont(VexoTextStyle::caption));
    empty_->setContentsMargins(14, 14, 14, 14);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, VexoGlassTokens::textMuted());
    empty_->setPalette(palette);
    column_->addWidget(empty_);
    column_->addStretch(1);

    retranslate();
    refresh();
    connect(&modelSignals_, &TreskModelSignals::studioChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::transferJobs) {
            refresh();
        } else if (property == StudioProperty::settings) {
            retranslate();
            refresh();
        }
    });
}

// Each id in order_ has an entry in rows_ after every refresh, so at() finds it here.
std::vector<TransferJobRow*> TransfersDrawerTab::rows() const
{
    std::vector<TransferJobRow*> shown;
    for (const std::string& id : order_) {
        shown.push_back(rows_.at(id));
    }
    return shown;
}

TransferJobRow* TransfersDrawerTab::row(const std::string& jobID) const
{
    const auto found = rows_.find(jobID);
    return found == rows_.end() ? nullptr : found->second;
}

void TransfersDrawerTab::retranslate()
{
    empty_->setText(QString::fromStdString(vexoText("No recent copy, move, or archive transfers.",
                                                    "Henüz kopyalama, taşıma veya arşiv aktarımı yok.",
                                                    modelSignals_.model().settings->language)));
}

void TransfersDrawerTab::refresh()
{
    const auto& model = modelSignals_.model();
    const std::vector<TransferJobSnapshot>& jobs = *model.transferJobs;
    const VexoLanguage language = model.settings->language;

    std::vector<std::string> order;
    order.reserve(jobs.size());
    std::set<std::string> present;
    for (const TransferJobSnapshot& job : jobs) {
        order.push_back(job.id());
        present.insert(job.id());
    }
    // erase returns the next entry, so the loop advances only when nothing was removed.
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (present.count(it->first) == 0) {
            // Later, not now: the list may change while one of the row's own clicks is being handled.
            column_->removeWidget(it->second);
            it->second->hide();
            it->second->deleteLater();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (const TransferJobSnapshot& job : jobs) {
        // operator[] inserts a null pointer for an id not seen before; that null marks a new job,
        // and the reference writes the new row back into the map.
        TransferJobRow*& row = rows_[job.id()];
        if (!row) {
            row = new TransferJobRow(this);
            ++rowsMade_;
            connect(row, &TransferJobRow::cancelRequested, this,
                    [this](const QString& id) { modelSignals_.model().cancelTransfer(id.toStdString()); });
        }
        // The row itself skips an unchanged snapshot, so this is cheap for unchanged jobs.
        row->setJob(job, language);
    }
    // Removed ids also change the order, so order_ never keeps an id whose row was erased.
    if (order != order_) {
        // Rows follow the empty text, in the queue's order; moving a widget within a layout is cheap.
        for (std::size_t index = 0; index < order.size(); ++index) {
            TransferJobRow* row = rows_.at(order[index]);
            column_->removeWidget(row);
            // Slot 0 holds the empty text, so three jobs land at 1, 2 and 3 and the stretch moves
            // to 4.
            column_->insertWidget(static_cast<int>(index) + 1, row);
        }
        order_ = std::move(order);
    }
    empty_->setVisible(jobs.empty());
}

} // namespace vexo::app
