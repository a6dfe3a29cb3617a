// The one seam between the PDF preview and a PDF library: open a file, count its pages, draw one page. The
// preview needs no more, so another library (poppler-qt6) could stand behind it.
#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

namespace vexo::app {

class PdfPageSource {
public:
    virtual ~PdfPageSource() = default;

    virtual int pageCount() const = 0;
    // The page's crop box in points; empty for an index the document does not have.
    virtual QSizeF pageSize(int index) const = 0;
    // The page drawn to exactly `pixels`, on white; a null image for an index the document does not have.
    virtual QImage render(int index, const QSize& pixels) const = 0;

    // The document of a local file, opened synchronously; nothing when it cannot be read as a PDF.
    static std::unique_ptr<PdfPageSource> open(const QString& path);
};

} // namespace vexo::app
