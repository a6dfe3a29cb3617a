// The small line under a transfer's title: items done of all, bytes done of all, the rate and the reflink
// mark, each piece only when it says something.
#pragma once

#include <string>

#include "VexoTreskCore/Models/OperationsModels.h"

namespace vexo::app {

std::string transferDetailLine(const TransferJobSnapshot& job);

} // namespace vexo::app
