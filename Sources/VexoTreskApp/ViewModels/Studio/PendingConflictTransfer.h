// A copy, move or extraction that met name clashes and waits for the user to choose how to resolve them.
#pragma once

#include <optional>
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
    // An extraction's archive; its inner paths are then the sources.
    std::optional<std::string> archiveURL;
    // A move out of the Drop Shelf: what it moves leaves the shelf when it is done.
    bool fromShelf = false;

    friend bool operator==(const PendingConflictTransfer&, const PendingConflictTransfer&) = default;
};

} // namespace vexo::viewmodel
