/*
 * Reads and writes of the flag share one mutex, so any thread may poll or cancel.
 */
#include "VexoTreskCore/Models/TransferCancellationToken.h"

bool TransferCancellationToken::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void TransferCancellationToken::cancel()
{
    std::lock_guard lock(mutex_);
    cancelled_ = true;
}
