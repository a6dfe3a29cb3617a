// Owns the one studio window: made the first time it is asked for, kept for the life of the process
// (closing only hides it), and brought to the front on request.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class TreskStudioWindowController : public QObject {
public:
    explicit TreskStudioWindowController(vexo::viewmodel::TreskStudioViewModel& viewModel, QObject* parent = nullptr);
    ~TreskStudioWindowController() override;

    // Shows the window (made on the first call), restores it when minimised, raises and activates it.
    void presentWindow();
    // The studio window, or nothing before the first presentWindow().
    QMainWindow* window() const { return window_; }

    static constexpr int kInitialWidth = 1420;
    static constexpr int kInitialHeight = 860;
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 620;

private:
    QMainWindow* ensureWindow();

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    QPointer<QMainWindow> window_;
};

} // namespace vexo::app
