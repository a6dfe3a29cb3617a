// The model's questions as message boxes, modal to the studio window, which is brought up first when it is
// not shown: a question about the user's files is never asked from nowhere.
#pragma once

#include <functional>

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

class QMessageBox;
class QWidget;

namespace vexo::app {

class QtAlertPort : public vexo::viewmodel::AlertPort {
public:
    // Gives the studio window, presenting it (and making it) when needed; none: the box has no parent.
    using WindowProvider = std::function<QWidget*()>;

    explicit QtAlertPort(WindowProvider window = {});
    void setWindowProvider(WindowProvider window) { window_ = std::move(window); }

    // Waits for the answer in a nested event loop; true only for the first button. Escape and the box's
    // close button answer with the second.
    bool ask(const vexo::viewmodel::AlertRequest& request) override;

    // The box for `request`, not shown yet; its first button is the default one.
    static QMessageBox* makeBox(const vexo::viewmodel::AlertRequest& request, QWidget* parent);

private:
    WindowProvider window_;
};

} // namespace vexo::app
