// Owns the one studio window: made the first time it is asked for, kept for the life of the process
// (closing only hides it), brought to the front on request, and put back where the user left it.
#pragma once

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class MainTreskStudioView;
class TreskModelSignals;

class TreskStudioWindowController : public QObject {
public:
    // Makes the model's signals bridge, which it owns.
    explicit TreskStudioWindowController(vexo::viewmodel::TreskStudioViewModel& viewModel, QObject* parent = nullptr);
    // Shares a bridge made by the owner of the model (one per model), which must outlive the controller.
    explicit TreskStudioWindowController(TreskModelSignals& modelSignals, QObject* parent = nullptr);
    ~TreskStudioWindowController() override;

    // Shows the window (made on the first call), restores it when minimised, raises and activates it.
    void presentWindow();
    // The studio window, or nothing before the first presentWindow().
    QMainWindow* window() const { return window_; }
    // The window's content, or nothing before the first presentWindow().
    MainTreskStudioView* studioView() const { return view_; }
    // The model's signals every view of the window connects to.
    TreskModelSignals& modelSignals() const { return *modelSignals_; }

    // Keeps the window's frame in the defaults now (it is also kept shortly after each move or resize, and
    // when the window is hidden).
    void saveFrame();

    static constexpr int kInitialWidth = 1420;
    static constexpr int kInitialHeight = 860;
    static constexpr int kMinimumWidth = 980;
    static constexpr int kMinimumHeight = 620;
    static constexpr int kFrameSaveDelayMilliseconds = 400;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpFrameSaving();
    QMainWindow* ensureWindow();
    void placeWindow(QMainWindow& window) const;

    vexo::viewmodel::TreskStudioViewModel& viewModel_;
    TreskModelSignals* modelSignals_;
    QPointer<QMainWindow> window_;
    // Owned by the window.
    MainTreskStudioView* view_ = nullptr;
    QTimer frameSaveTimer_;
};

} // namespace vexo::app
