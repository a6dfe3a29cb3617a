// The address row's Git branch pill: the branch name, with the count of changed files after " •" when there
// are any, in the success colour when clean and the warning colour when not, as a flat button.
#pragma once

#include <QAbstractButton>

#include <cstdint>
#include <string>

namespace vexo::app {

class TreskStatusPill;

class PaneGitPillButton : public QAbstractButton {
public:
    explicit PaneGitPillButton(QWidget* parent = nullptr);

    void setReport(const std::string& branchName, std::int64_t dirtyCount);
    TreskStatusPill* pill() const { return pill_; }

    // "main" or "main •3".
    static QString pillText(const std::string& branchName, std::int64_t dirtyCount);

    QSize sizeHint() const override;
    // Short of room the branch name is cut with "…".
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TreskStatusPill* pill_ = nullptr;
};

} // namespace vexo::app
