// The window's one bridge for a sheet or popover a test builds without a window: made for the model on first
// use. Declared after what owns the model, it goes before the model does.
#pragma once

#include <memory>

#include "VexoTreskApp/Bindings/TreskModelSignals.h"

namespace vexo::app::test {

class ModelBridge {
public:
    TreskModelSignals& operator()(vexo::viewmodel::TreskStudioViewModel& model)
    {
        if (!bridge_ || &bridge_->model() != &model) {
            bridge_ = std::make_unique<TreskModelSignals>(model);
        }
        return *bridge_;
    }

private:
    std::unique_ptr<TreskModelSignals> bridge_;
};

} // namespace vexo::app::test
