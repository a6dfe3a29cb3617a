// The folders that complete the typed path, under the address row: one row per folder in the engine's
// order, showing the path with a leading home folder written "~"; a click hands over the full path.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace vexo::app {

class PathCompletionList : public QWidget {
    Q_OBJECT

public:
    explicit PathCompletionList(QWidget* parent = nullptr);

    // Rows for `folders`, shortened against `homeFolder`.
    void setSuggestions(const std::vector<std::string>& folders, const std::string& homeFolder);
    const std::vector<std::string>& suggestions() const { return folders_; }
    // The rows' buttons, in order.
    std::vector<QWidget*> rows() const;

    static constexpr int kOuterInset = 92;
    static constexpr int kTopInset = 2;
    static constexpr int kShadowRoom = 10;
    static constexpr int kInnerInset = 6;
    static constexpr double kCornerRadius = 8;
    static constexpr double kBorderOpacity = 0.55;
    static constexpr double kGroundOpacity = 0.96;
    static constexpr double kShadowOpacity = 0.33;
    static QColor groundColor();

signals:
    // A row was clicked: its full path.
    void chosen(const std::string& folder);

private:
    QWidget* box_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<std::string> folders_;
};

} // namespace vexo::app
