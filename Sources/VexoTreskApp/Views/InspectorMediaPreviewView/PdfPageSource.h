// The one seam between the PDF preview and a PDF library: open a file, count its pages, draw one page. The
// preview needs no more, so another library (poppler-qt6) could stand behind it.
#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace vexo::app {

class PdfPageSource {
public:
    virtual ~PdfPageSource() = default;

    virtual int pageCount() const = 0;
    // The page's crop box in points; empty for an index the document does not have.
    virtual QSizeF pageSize(int index) const = 0;
    // Draws the page to exactly `pixels` off the GUI thread (a scanned page takes hundreds of milliseconds);
    // `ready` runs on the GUI thread with the picture of the newest request only, older ones are dropped.
    virtual void requestPage(int index, const QSize& pixels, std::function<void(int index, QImage image)> ready) = 0;

    // The document of a local file, opened synchronously; nothing when it cannot be read as a PDF.
    static std::unique_ptr<PdfPageSource> open(const QString& path);
};

} // namespace vexo::app
