// PDF page counts through poppler, for the media readers module.
#include "MediaReadersInterface.h"

#include <memory>
#include <mutex>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

extern "C" __attribute__((visibility("default"))) int vexotresk_media_readers_pdf_page_count(int fd, std::int64_t* pages)
{
    static std::once_flag silenced;
    // A damaged or foreign file is an expected input here, not something to print on standard error.
    std::call_once(silenced, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
    // The descriptor's own path reaches the very file that was checked, whatever its name now points to.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) {
        return 0;
    }
    *pages = static_cast<std::int64_t>(document->pages());
    return 1;
}

extern "C" __attribute__((visibility("default"))) int vexotresk_media_readers_interface_version()
{
    return kMediaReadersInterfaceVersion;
}
