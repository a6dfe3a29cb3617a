// The PDF preview's state: the open document, the page shown and its picture. Opens a file once per URL and
// draws only the current page, fitted into 520 × 680 points; the drawing runs off the GUI thread, since a
// scanned page takes hundreds of milliseconds, and the newest page asked for wins.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "VexoTreskApp/Views/Inspector/Media/PdfPageSource.h"

namespace vexo::app {

class PDFPreviewController : public QObject {
    Q_OBJECT

public:
    explicit PDFPreviewController(QObject* parent = nullptr);
    ~PDFPreviewController() override;

    std::int64_t currentPageIndex() const { return currentPageIndex_; }
    std::int64_t totalPages() const { return totalPages_; }
    // Null while there is no picture. Pages are drawn off the GUI thread: after a step the previous page's
    // picture stays until the new one arrives.
    const QImage& renderedPage() const { return renderedPage_; }
    // The page the picture shows; -1 with none.
    std::int64_t renderedPageIndex() const { return renderedPageIndex_; }
    const std::optional<QString>& loadedURL() const { return loadedURL_; }
    bool hasDocument() const { return document_ != nullptr; }
    // The file is being opened and measured off the GUI thread; nothing is shown meanwhile.
    bool isOpening() const { return opening_; }

    // Opens the file off the GUI thread unless it is the one already open (or opening); starts at its first
    // page once it is open.
    void load(const QString& url);
    void renderCurrentPage();
    // Moves by `delta` pages within the document.
    void step(std::int64_t delta);

    // The density pages are drawn at: the screen's, at most 2. Takes effect at the next drawing.
    void setDevicePixelRatio(double ratio);
    double devicePixelRatio() const { return devicePixelRatio_; }

    static constexpr double kMaxPageWidth = 520;
    static constexpr double kMaxPageHeight = 680;

signals:
    void changed();

private:
    std::int64_t currentPageIndex_ = 0;
    std::int64_t totalPages_ = 0;
    QImage renderedPage_;
    std::int64_t renderedPageIndex_ = -1;
    std::optional<QString> loadedURL_;
    std::unique_ptr<PdfPageSource> document_;
    bool opening_ = false;
    // Counts the openings asked for; only the newest one's document is taken.
    std::uint64_t openTicket_ = 0;
    double devicePixelRatio_ = 1;
};

} // namespace vexo::app
