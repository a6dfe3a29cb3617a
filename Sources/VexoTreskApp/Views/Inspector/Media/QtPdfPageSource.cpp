#include "VexoTreskApp/Views/Inspector/Media/QtPdfPageSource.h"

#include <QCoreApplication>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "VexoKit/System/VexoMainThreadMark.h"

namespace vexo::app {

namespace {

// One thread for the whole program, never joined: a quit does not wait for a document on a hung mount.
class PdfOpener {
public:
    struct Request {
        QString path;
        QPointer<QObject> receiver;
        std::function<void(std::unique_ptr<PdfPageSource>)> opened;
    };

    static PdfOpener& shared()
    {
        static PdfOpener* opener = new PdfOpener;
        return *opener;
    }

    void submit(Request request)
    {
        {
            std::lock_guard guard(mutex_);
            // Only the newest request of each preview is still wanted.
            std::erase_if(waiting_, [&](const Request& queued) {
                return queued.receiver.data() == request.receiver.data();
            });
            waiting_.push_back(std::move(request));
            if (!started_) {
                started_ = true;
                std::thread([this] { work(); }).detach();
            }
        }
        wake_.notify_one();
    }

private:
    void work()
    {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return !waiting_.empty(); });
            Request request = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            // Handed over whole; freed on the GUI thread, whose the document is now, when nobody wants it.
            auto document = std::make_shared<std::unique_ptr<PdfPageSource>>(PdfPageSource::open(request.path));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [request = std::move(request), document]() mutable {
                    if (request.receiver) {
                        request.opened(std::move(*document));
                    }
                },
                Qt::QueuedConnection);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Request> waiting_;
    bool started_ = false;
};

} // namespace

std::unique_ptr<PdfPageSource> PdfPageSource::open(const QString& path)
{
    vexo::assertNotOnMainThread("PdfPageSource::open");
    auto document = std::make_unique<QPdfDocument>();
    // A local file loads synchronously; any error means there is no document.
    if (document->load(path) != QPdfDocument::Error::None || document->pageCount() < 0) {
        return nullptr;
    }
    return std::make_unique<QtPdfPageSource>(std::move(document));
}

void PdfPageSource::openInBackground(const QString& path, QObject* receiver,
                                     std::function<void(std::unique_ptr<PdfPageSource>)> opened)
{
    PdfOpener::shared().submit(PdfOpener::Request{path, receiver, std::move(opened)});
}

QtPdfPageSource::QtPdfPageSource(std::unique_ptr<QPdfDocument> document)
    : document_(std::move(document))
    , pageCount_(std::max(0, document_->pageCount()))
{
    pageSizes_.reserve(static_cast<std::size_t>(pageCount_));
    for (int index = 0; index < pageCount_; ++index) {
        // QtPdf measures the crop box.
        pageSizes_.push_back(document_->pagePointSize(index));
    }
    // Made on the opening thread, used from the GUI thread from now on.
    if (QCoreApplication::instance() != nullptr) {
        document_->moveToThread(QCoreApplication::instance()->thread());
    }
}

QtPdfPageSource::~QtPdfPageSource()
{
    // The renderer's thread stops before the document it draws from goes.
    renderer_.reset();
}

int QtPdfPageSource::pageCount() const { return pageCount_; }

QSizeF QtPdfPageSource::pageSize(int index) const
{
    if (index < 0 || index >= pageCount_) {
        return {};
    }
    return pageSizes_[static_cast<std::size_t>(index)];
}

void QtPdfPageSource::requestPage(int index, const QSize& pixels, std::function<void(int, QImage)> ready)
{
    ready_ = std::move(ready);
    if (drawing_) {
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
                                 auto ready = ready_;
                                 ready(pageNumber, image);
                             }
                         });
    }
    drawing_ = true;
    renderer_->requestPage(index, pixels);
}

} // namespace vexo::app
