#include "VexoTreskApp/Views/InspectorMediaPreviewView/QtPdfPageSource.h"

#include <QPdfDocument>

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

QtPdfPageSource::QtPdfPageSource(std::unique_ptr<QPdfDocument> document)
    : document_(std::move(document))
{
}

QtPdfPageSource::~QtPdfPageSource() = default;

int QtPdfPageSource::pageCount() const { return document_->pageCount(); }

QSizeF QtPdfPageSource::pageSize(int index) const
{
    if (index < 0 || index >= document_->pageCount()) {
        return {};
    }
    // QtPdf measures the crop box.
    return document_->pagePointSize(index);
}

QImage QtPdfPageSource::render(int index, const QSize& pixels) const
{
    if (index < 0 || index >= document_->pageCount() || pixels.isEmpty()) {
        return {};
    }
    return document_->render(index, pixels);
}

} // namespace vexo::app
