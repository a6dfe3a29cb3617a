// Asks what to do with a transfer whose names already exist in its destination: a card comparing the two
// sides of each of the first conflicts, the four policies and a cancel. It does no file work: the choice goes
// back to the model, which closes the sheet and runs (or drops) the transfer.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include <vector>

#include "VexoTreskApp/Views/Sheets/TreskSheetScaffold.h"
#include "VexoTreskApp/ViewModels/Studio/PendingConflictTransfer.h"
#include "VexoTreskCore/Models/OperationsModels.h"

class VexoStyledButton;

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskModelSignals;
class ConflictDecisionButton;

// The sheet's draft: made with each presentation, so the toggle starts off every time.
struct ConflictSheetState {
    bool rememberChoice = false;
};

class ConflictResolutionSheetView : public TreskSheetScaffold {
public:
    // Keeps only what it shows of `pending`: a transfer may clash on a whole folder's worth of names.
    ConflictResolutionSheetView(const vexo::viewmodel::PendingConflictTransfer& pending,
                                TreskModelSignals& modelSignals, QWidget* parent = nullptr);
    ~ConflictResolutionSheetView() override;

    static constexpr int kWidth = 610;
    static constexpr int kHeight = 500;
    static constexpr std::size_t kMaxCards = 25;
    static constexpr int kListMaxHeight = 230;

    const ConflictSheetState& local() const { return local_; }

    // For tests and for a person's tools: the parts a user sees and presses.
    QCheckBox* rememberToggle() const { return remember_; }
    VexoStyledButton* cancelButton() const { return cancel_; }
    QAbstractButton* decisionButton(ConflictPolicy policy) const;
    QLabel* titleLabel() const { return title_.title; }
    QLabel* explanationLabel() const { return title_.subtitle; }
    // Empty when every conflict has its card.
    QString summaryText() const;
    int cardCount() const { return static_cast<int>(cards_.size()); }
    QWidget* card(int index) const { return cards_.at(static_cast<std::size_t>(index)); }

private:
    void retranslate();
    void decide(ConflictPolicy policy);
    void cancelTransfer();
    QWidget* conflictComparisonCard(const TransferConflictItem& conflict, QWidget* parent);
    QWidget* sideInfoColumn(bool source, const TransferConflictItem& conflict, QWidget* parent);

    std::string destination_;
    std::size_t conflictCount_;
    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    ConflictSheetState local_;
    TitleRow title_;
    std::vector<QWidget*> cards_;
    QLabel* summary_ = nullptr;
    QCheckBox* remember_ = nullptr;
    std::vector<ConflictDecisionButton*> decisions_;
    VexoStyledButton* cancel_ = nullptr;
};

} // namespace vexo::app
