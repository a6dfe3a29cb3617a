// What a side panel leaves when the window is too narrow to keep it beside the panes: a thin strip at its
// edge with the panel's toggle, which floats the panel over the panes until it is toggled again.
#pragma once

#include <QWidget>

namespace vexo::app {

class TreskHeaderIconButton;

class TreskPanelRail : public QWidget {
public:
    TreskPanelRail(const QString& symbol, QWidget* parent = nullptr);

    TreskHeaderIconButton* toggle() const { return toggle_; }
    // Lit while the panel floats over the panes.
    void setOpen(bool open);
    void setHelp(const QString& help);

    static constexpr int kWidth = 36;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TreskHeaderIconButton* toggle_ = nullptr;
};

} // namespace vexo::app
