// The pieces of the browser sign-in: PKCE values, the one-shot loopback listener that receives the
// browser's callback, its result pages, and the signal that wakes it on cancellation.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Localization/VexoLanguage.h"

namespace VexoPKCECrypto {

// Base64 with "-" and "_" for "+" and "/", without padding.
std::string base64URL(std::string_view bytes);
// byteCount bytes of the system's secure generator; nothing when it fails (never a weaker generator).
std::optional<std::string> randomBase64URL(std::size_t byteCount);
std::string sha256Base64URL(std::string_view text);

} // namespace VexoPKCECrypto

// Shared by the thread that waits and whoever cancels it: a flag, and a pipe that wakes a poll at once.
class VexoLoopbackCancelSignal {
public:
    VexoLoopbackCancelSignal();
    ~VexoLoopbackCancelSignal();
    VexoLoopbackCancelSignal(const VexoLoopbackCancelSignal&) = delete;
    VexoLoopbackCancelSignal& operator=(const VexoLoopbackCancelSignal&) = delete;

    void cancel();
    bool isCancelled() const;
    // The pipe's read end, -1 when there is none (the flag alone then works, at the poll's pace).
    int readFD() const;
    void close();

private:
    mutable std::mutex mutex_;
    int readFD_ = -1;
    int writeFD_ = -1;
    bool cancelled_ = false;
};

struct VexoLoopbackCallbackHit {
    std::string code;
    int clientFD = -1; // still open, for the result page
};

namespace VexoLoopbackHTTP {

struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
};

// A listening socket on 127.0.0.1 with a port the system picks. Throws VexoCreditsError::signInFailed.
Listener bindEphemeralLoopback();
// The request line's target, read within 8192 bytes and 5 seconds; headers and body are never read.
std::optional<std::string> readRequestTarget(int fd);
void writeRawResponse(int fd, std::string_view text);

// The result page in a framed reply: status line, type, byte length, "Connection: close".
std::string pageResponse(int status, std::string_view reason, std::string_view title, std::string_view message,
                         std::string_view accent);
inline constexpr std::string_view noContentResponse = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";

// Accepts connections until one brings a code with exactly the expected state, the deadline (at least
// one second) passes, the site reports an error, or the signal is cancelled. Throws VexoCreditsError.
VexoLoopbackCallbackHit blockingAcceptLoop(int listenFD, const std::string& expectedState, double timeoutSeconds,
                                           VexoLoopbackCancelSignal& cancelSignal);

} // namespace VexoLoopbackHTTP

namespace VexoLoopbackPages {

// The two pages written after the code exchange.
std::string connected(VexoLanguage language);
std::string exchangeFailed(VexoLanguage language);

} // namespace VexoLoopbackPages
