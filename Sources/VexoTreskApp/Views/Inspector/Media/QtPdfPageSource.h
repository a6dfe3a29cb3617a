// PDF pages through QtPdf: the document opened and every page measured off the GUI thread (a file on a slow
// mount must not freeze the window), the pages drawn by a renderer on its own thread.
#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "VexoTreskApp/Views/Inspector/Media/PdfPageSource.h"

class QPdfDocument;
class QPdfPageRenderer;

namespace vexo::app {

class QtPdfPageSource final : public PdfPageSource {
public:
    // Measures every page: run it where the disk may be waited on.
    explicit QtPdfPageSource(std::unique_ptr<QPdfDocument> document);
    ~QtPdfPageSource() override;

    int pageCount() const override;
    QSizeF pageSize(int index) const override;
    void requestPage(int index, const QSize& pixels, std::function<void(int index, QImage image)> ready) override;

private:
    std::unique_ptr<QPdfDocument> document_;
    int pageCount_ = 0;
    // Read when the document is opened, off the GUI thread: the library takes the same lock for a size as for
    // drawing, and reading a size may wait on the disk.
    std::vector<QSizeF> pageSizes_;
    // Made on the first request; goes before the document.
    std::unique_ptr<QPdfPageRenderer> renderer_;
    void start(int index, const QSize& pixels);
    // One page is drawn at a time; of the requests made meanwhile only the newest is kept.
    bool drawing_ = false;
    std::optional<std::pair<int, QSize>> waiting_;
    std::function<void(int, QImage)> ready_;
};

} // namespace vexo::app
