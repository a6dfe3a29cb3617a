// Owns the one studio window: made the first time it is asked for, kept for the life of the process
// (closing only hides it), brought to the front on request, and put back where the user left it. It also
// serves the preview window the items the model asks to preview.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "VexoTreskApp/Views/QuickLook/QuickLookWindow.h"

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class MainTreskStudioView;
class TreskModelSignals;

class TreskStudioWindowController : public QObject, public QuickLookDataSource {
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

    // Previews the items: an empty list changes nothing; otherwise the list is replaced, a hidden preview
    // window (made on the first call) is shown at the first item and made active, a visible one reloads.
    void showQuickLook(const QList<QUrl>& urls);
    // The items the preview window shows, in its order.
    const QList<QUrl>& quickLookURLs() const { return quickLookURLs_; }
    int numberOfPreviewItems(const QuickLookWindow& panel) const override;
    std::optional<QUrl> previewPanel(const QuickLookWindow& panel, int previewItemAt) const override;
    // The preview window, or nothing before the first preview.
    QuickLookWindow* quickLookWindow() const { return quickLook_; }

    static constexpr int kInitialWidth = 1420;
    static constexpr int kInitialHeight = 860;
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
    QList<QUrl> quickLookURLs_;
    // Owned; a window of its own beside the studio window.
    QPointer<QuickLookWindow> quickLook_;
};

} // namespace vexo::app
