// The cancelled flag that the party able to stop a transfer shares with the transfer that polls it.
#pragma once

#include <mutex>

// Shared by reference (one instance per job); never copied. Once cancelled it stays cancelled:
// a new job gets a new token.
class TransferCancellationToken {
public:
    TransferCancellationToken() = default;
    TransferCancellationToken(const TransferCancellationToken&) = delete;
    TransferCancellationToken& operator=(const TransferCancellationToken&) = delete;

    bool isCancelled() const;
    void cancel();

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
};
