// The quick jump palette: a field over the list of places to jump the active pane to. A path query is
// completed off the GUI thread (the newest query wins, the list keeps its rows until the answer); Return
// takes the first row, or the typed path itself when there is none.
#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskApp/Views/Navigation/QuickJumpCandidates.h"

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace vexo::app {

class QuickJumpRow;

class QuickJumpPaletteView : public QWidget {
    Q_OBJECT

public:
    QuickJumpPaletteView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    static constexpr int kWidth = 560;
    static constexpr int kHeight = 400;

    const QuickJumpDraft& draft() const { return draft_; }
    // The rows shown now.
    const std::vector<QuickJumpTarget>& candidates() const { return candidates_; }
    // Whether a path query's completion is still on its way.
    bool isCompletionPending() const { return pendingQuery_.has_value(); }

    QLineEdit* queryField() const { return field_; }
    QAbstractButton* escapeButton() const { return escape_; }
    std::vector<QuickJumpRow*> rows() const;

    // Return in the field.
    void submit();
    // Jumps to the typed path when it names something; a missing path gives an error toast and leaves the
    // palette open with its query.
    void jumpToRawPath();
    void jump(const QuickJumpTarget& target);

signals:
    // The sheet is done (cancelled or carried out) and asks its host to close it.
    void closed();

private:
    struct Completion {
        std::string query;
        std::vector<std::string> folders;
    };

    void queryEdited(const QString& text);
    void requestCompletion(const std::string& query);
    void rebuild();
    void showRows();
    void retranslate();
    // An existing file: its folder is shown with the file selected.
    void revealFile(const std::string& path);

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals& modelSignals_;
    QuickJumpDraft draft_;
    std::vector<QuickJumpTarget> candidates_;
    std::optional<Completion> completion_;
    std::optional<std::string> pendingQuery_;
    std::uint64_t completionGeneration_ = 0;
    bool returnWaitsForCompletion_ = false;
    QLineEdit* field_ = nullptr;
    QAbstractButton* escape_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    vexo::viewmodel::LifetimeToken lifetime_;
};

} // namespace vexo::app
