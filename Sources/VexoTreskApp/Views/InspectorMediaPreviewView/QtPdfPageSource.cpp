/*
 * Opens a PDF with QtPdf and serves it through PdfPageSource. open loads the file and wraps it,
 * and page sizes are measured on first ask and cached per index. Pages are drawn by one
 * QPdfPageRenderer, made on the first request. requestPage either starts a draw or, while one is
 * running, parks the newest request. The renderer's pageRendered signal then starts the parked
 * request or hands the picture to the last callback given.
 */
#include "VexoTreskApp/Views/InspectorMediaPreviewView/QtPdfPageSource.h"

#include <QPdfDocument>
#include <QPdfPageRenderer>

#include <algorithm>

namespace vexo::app {

std::unique_ptr<PdfPageSource> PdfPageSource::open(const QString& path)
{
    auto document = std::make_unique<QPdfDocument>();
    // A local file loads synchronously; any error means there is no document.
    if (document->load(path) != QPdfDocument::Error::None || document->pageCount() < 0) {
        return nullptr;
    }
    return std::make_unique<QtPdfPageSource>(std::move(document));
}

// The count is clamped at 0, and one size slot is made per page; each slot stays empty until
// pageSize first asks for it.
QtPdfPageSource::QtPdfPageSource(std::unique_ptr<QPdfDocument> document)
    : document_(std::move(document))
    , pageCount_(std::max(0, document_->pageCount()))
    , pageSizes_(static_cast<std::size_t>(pageCount_))
{
}

QtPdfPageSource::~QtPdfPageSource()
{
    // The renderer's thread stops before the document it draws from goes.
    renderer_.reset();
}

int QtPdfPageSource::pageCount() const { return pageCount_; }

QSizeF QtPdfPageSource::pageSize(int index) const
{
    // An index outside 0 … pageCount_ − 1 gives an empty size, which the preview treats as nothing
    // to draw.
    if (index < 0 || index >= pageCount_) {
        return {};
    }
    auto& size = pageSizes_[static_cast<std::size_t>(index)];
    if (!size) {
        // QtPdf measures the crop box.
        size = document_->pagePointSize(index);
    }
    return *size;
}

void QtPdfPageSource::requestPage(int index, const QSize& pixels, std::function<void(int, QImage)> ready)
{
    // Only the newest callback is kept; a request that is still drawing reports through it as
    // well.
    ready_ = std::move(ready);
    if (drawing_) {
        // A second request while drawing replaces any request already parked, so of three quick
        // requests the middle one is never drawn.
        waiting_ = std::make_pair(index, pixels);
        return;
    }
    start(index, pixels);
}

void QtPdfPageSource::start(int index, const QSize& pixels)
{
    if (!renderer_) {
        renderer_ = std::make_unique<QPdfPageRenderer>();
        renderer_->setRenderMode(QPdfPageRenderer::RenderMode::MultiThreaded);
        renderer_->setDocument(document_.get());
        // The renderer is the connection's context, so when it is destroyed in the destructor the
        // lambda, which captures this, can no longer run.
        QObject::connect(renderer_.get(), &QPdfPageRenderer::pageRendered, renderer_.get(),
                         [this](int pageNumber, QSize, const QImage& image, QPdfDocumentRenderOptions, quint64) {
                             drawing_ = false;
                             // A newer request waited: its page is drawn and this one is dropped.
                             if (waiting_) {
                                 const auto [nextIndex, nextPixels] = *waiting_;
                                 waiting_.reset();
                                 start(nextIndex, nextPixels);
                                 return;
                             }
                             if (ready_) {
                                 // Called through a copy, so a callback that requests another
                                 // page, and so replaces ready_, does not destroy the function
                                 // that is running.
                                 auto ready = ready_;
                                 ready(pageNumber, image);
                             }
                         });
    }
    drawing_ = true;
    renderer_->requestPage(index, pixels);
}

} // namespace vexo::app
