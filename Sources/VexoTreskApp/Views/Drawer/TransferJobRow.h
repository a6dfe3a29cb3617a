// One job of the transfer queue: its status symbol, title and detail line, the Cancel button of a running
// job or the message of a failed one, and a running job's progress bar. Updated in place from each new
// snapshot of the same job.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/OperationsModels.h"

class QAbstractButton;

namespace vexo::app {

class SheetElidedLabel;

class TransferJobRow : public QWidget {
    Q_OBJECT

public:
    explicit TransferJobRow(QWidget* parent = nullptr);

    // Redraws only what changed since the last snapshot.
    void setJob(const TransferJobSnapshot& job, VexoLanguage language);
    const std::optional<TransferJobSnapshot>& job() const { return job_; }

    QLabel* statusSymbol() const { return symbol_; }
    const QString& statusSymbolName() const { return symbolName_; }
    SheetElidedLabel* titleLabel() const { return title_; }
    SheetElidedLabel* detailLabel() const { return detail_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    SheetElidedLabel* failureLabel() const { return failure_; }
    QProgressBar* progressBar() const { return progress_; }

    static constexpr int kProgressSteps = 1000;
    static constexpr double kCornerRadius = 7;

signals:
    void cancelRequested(const QString& jobID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyStatus(const TransferJobSnapshot& job);

    std::optional<TransferJobSnapshot> job_;
    std::optional<VexoLanguage> language_;
    QString symbolName_;
    QLabel* symbol_ = nullptr;
    SheetElidedLabel* title_ = nullptr;
    SheetElidedLabel* detail_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    SheetElidedLabel* failure_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace vexo::app
