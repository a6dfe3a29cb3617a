// The one seam between the PDF preview and a PDF library: open a file, count its pages, draw one page. The
// preview needs no more, so another library (poppler-qt6) could stand behind it.
#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QObject>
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

    // The document of a local file, opened and measured where it is called (never the GUI thread); nothing
    // when it cannot be read as a PDF.
    static std::unique_ptr<PdfPageSource> open(const QString& path);
    // Opens on the preview's own opening thread and hands the document to `opened` on the GUI thread while
    // `receiver` lives. Requests still waiting when a newer one comes are dropped; a file on a hung mount holds
    // up only later openings, never the window.
    static void openInBackground(const QString& path, QObject* receiver,
                                 std::function<void(std::unique_ptr<PdfPageSource>)> opened);
};

} // namespace vexo::app
