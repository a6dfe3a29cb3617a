#include "VexoTreskCore/Engine/PdfPageCounter.h"

#include <memory>
#include <mutex>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

namespace PdfPageCounter {

std::optional<std::int64_t> pageCount(int fd)
{
    static std::once_flag silenced;
    // A damaged or foreign file is an expected input here, not something to print on standard error.
    std::call_once(silenced, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
    // The descriptor's own path reaches the very file that was checked, whatever its name now points to.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(document->pages());
}

} // namespace PdfPageCounter
