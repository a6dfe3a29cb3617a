// The one-line bar a pane shows while its active tab is filtered or searched: the three scope chips (where
// the location has search roots), then either the running search (spinner, live count, Stop) or the
// summary of the result. It stores nothing of the pane: every change it hears makes it read the pane again.
#pragma once

#include <QWidget>

#include <array>

#include "VexoTreskApp/Views/Pane/Search/PaneSearchScope.h"

class QLabel;
class VexoActivitySpinner;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class PaneChipButton;
class TreskModelSignals;

class PaneSearchControlBar : public QWidget {
public:
    using Scope = PaneSearchScope;

    PaneSearchControlBar(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    // Whether the pane shows the bar: a query is typed or a search runs.
    static bool isShown(const vexo::viewmodel::TreskPaneState& pane);
    // One scope chip in the bar's look.
    static PaneChipButton* searchScopeChip(const QString& title, const QString& symbol, bool active,
                                           QWidget* parent = nullptr);

    PaneChipButton* scopeChip(Scope scope) const { return chips_[static_cast<std::size_t>(scope)]; }
    VexoActivitySpinner* spinner() const { return spinner_; }
    QLabel* liveLabel() const { return liveLabel_; }
    PaneChipButton* stopButton() const { return stopButton_; }
    QLabel* summaryLabel() const { return summaryLabel_; }

    // Reads the pane and the settings again.
    void refresh();

    static constexpr int kSpinnerSide = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void toggleScope(Scope scope);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    std::array<PaneChipButton*, 3> chips_{};
    QWidget* runningArea_ = nullptr;
    VexoActivitySpinner* spinner_ = nullptr;
    QLabel* liveLabel_ = nullptr;
    PaneChipButton* stopButton_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
};

} // namespace vexo::app
