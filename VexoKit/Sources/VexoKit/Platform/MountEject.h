// Unmounting and ejecting a mounted volume through the desktop's volume service (GIO).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace vexo::mounts {

// A refusal of the volume service, with its own message (volume busy, not found, not permitted ...).
class EjectError : public std::runtime_error {
public:
    EjectError(std::string domain, int code, const std::string& message)
        : std::runtime_error(message), domain_(std::move(domain)), code_(code)
    {
    }
    // The error domain and code as GIO gives them ("g-io-error-quark", G_IO_ERROR_BUSY ...).
    const std::string& domain() const { return domain_; }
    int code() const { return code_; }

private:
    std::string domain_;
    int code_;
};

// Ejects the volume mounted at `mountPath` (or holding it) when it can be ejected, else unmounts it. Blocks
// until the service answers. Throws EjectError when the service knows no such volume or refuses.
void unmountAndEject(const std::string& mountPath);

} // namespace vexo::mounts
