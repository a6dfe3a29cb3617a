// The Terminal tab: the history of the quick shell's commands over a one-line command field bound to the
// active pane's folder, with the running spinner, a Stop for runaway commands and the hand-off to the
// suite's terminal application. The history is plain text put in with character formats, never markup.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QWidget>

#include <string>
#include <vector>

class QAbstractButton;
class VexoActivitySpinner;
class VexoStyledButton;

namespace vexo::app {

class TreskModelSignals;

class TerminalDrawerTab : public QWidget {
public:
    explicit TerminalDrawerTab(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    QTextEdit* history() const { return history_; }
    QLabel* folderLabel() const { return folder_; }
    QLabel* promptLabel() const { return prompt_; }
    QLineEdit* commandField() const { return field_; }
    VexoActivitySpinner* spinner() const { return spinner_; }
    QAbstractButton* stopButton() const { return stop_; }
    VexoStyledButton* handOffButton() const { return handOff_; }
    // Whether the history shows the hint (no line yet).
    bool showsHint() const { return showsHint_; }
    // Full rebuilds of the history's document since the tab was made.
    int historyRebuilds() const { return rebuilds_; }

    static constexpr int kEntrySpacing = 6;
    static constexpr int kHistoryPadding = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void refreshFolder();
    void refreshRunning();
    void refreshInput();
    void refreshHistory();
    void rebuildHistory(const std::vector<std::string>& ids);
    void showHint();
    void appendEntry(std::size_t index);
    void dropFrontEntries(std::size_t count);
    void placeExitTab();

    TreskModelSignals& modelSignals_;
    QTextEdit* history_ = nullptr;
    QLabel* folder_ = nullptr;
    QLabel* prompt_ = nullptr;
    QLineEdit* field_ = nullptr;
    VexoActivitySpinner* spinner_ = nullptr;
    QAbstractButton* stop_ = nullptr;
    VexoStyledButton* handOff_ = nullptr;
    // The ids of the lines shown and where each entry starts in the document.
    std::vector<std::string> shownIDs_;
    std::vector<int> entryStarts_;
    bool showsHint_ = false;
    // Where the exit code's right edge sits in each entry's header.
    double exitTabPosition_ = 40;
    int rebuilds_ = 0;
};

} // namespace vexo::app
