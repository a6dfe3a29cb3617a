// A copy or move that met name clashes and waits for the user to choose how to resolve them.
#pragma once

#include <string>
#include <vector>

#include "VexoTreskCore/Models/OperationsModels.h"

namespace vexo::viewmodel {

struct PendingConflictTransfer {
    std::string id; // upper-case UUID text
    TransferJobKind kind = TransferJobKind::copy;
    std::string title;
    std::vector<std::string> sources; // in selection order
    std::string destination;
    std::vector<TransferConflictItem> conflicts; // never empty

    friend bool operator==(const PendingConflictTransfer&, const PendingConflictTransfer&) = default;
};

} // namespace vexo::viewmodel
