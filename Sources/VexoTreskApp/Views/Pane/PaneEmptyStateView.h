// What a pane shows in place of the list when there is nothing to list: an empty folder, or a query that
// matched nothing, with buttons that widen the search. It follows the pane and stores nothing of it.
#pragma once

#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QLabel;
class VexoStyledButton;

namespace vexo::viewmodel {
class TreskPaneState;
struct TreskTabItem;
}

namespace vexo::app {

class TreskModelSignals;

enum class EmptyStateSuggestion { searchSubfolders, includeHiddenAndCaches, searchHome, searchContents };

// The suggestion buttons a query that matched nothing gets, in their order: the scope switches still off
// where the location has search roots, and the home folder search unless the pane already shows it.
std::vector<EmptyStateSuggestion> emptyStateSuggestions(bool hasQuery, bool hasSearchRoots,
                                                        const vexo::viewmodel::TreskTabItem& tab,
                                                        bool showingHomeFolder);

class PaneEmptyStateView : public QWidget {
public:
    PaneEmptyStateView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    // Whether the pane shows the empty state in its content area.
    static bool isShown(const vexo::viewmodel::TreskPaneState& pane);

    QLabel* symbolLabel() const { return symbol_; }
    QLabel* messageLabel() const { return message_; }
    VexoStyledButton* suggestionButton(EmptyStateSuggestion suggestion) const
    {
        return buttons_[static_cast<std::size_t>(suggestion)];
    }
    // The symbol shown: "magnifyingglass" with a query, "folder" without.
    const QString& symbolName() const { return symbolName_; }

    void refresh();

    static constexpr double kSymbolBox = 36;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void fitHeight();
    void runSuggestion(EmptyStateSuggestion suggestion);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    QLabel* symbol_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* buttonRow_ = nullptr;
    std::array<VexoStyledButton*, 4> buttons_{};
    QString symbolName_;
};

} // namespace vexo::app
