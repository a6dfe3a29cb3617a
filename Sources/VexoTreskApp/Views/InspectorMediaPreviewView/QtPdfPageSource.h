// PDF pages through QtPdf.
#pragma once

#include <memory>

#include "VexoTreskApp/Views/InspectorMediaPreviewView/PdfPageSource.h"

class QPdfDocument;

namespace vexo::app {

class QtPdfPageSource final : public PdfPageSource {
public:
    // Takes ownership of a document that has already been loaded.
    explicit QtPdfPageSource(std::unique_ptr<QPdfDocument> document);
    ~QtPdfPageSource() override;

    int pageCount() const override;
    QSizeF pageSize(int index) const override;
    QImage render(int index, const QSize& pixels) const override;

private:
    // Owned here, and read by every page call for as long as this source lives.
    std::unique_ptr<QPdfDocument> document_;
};

} // namespace vexo::app
