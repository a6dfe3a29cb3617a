/*
 * Shows a top-level preview window for the items a data source lists, one at a time. Each load
 * bumps a generation counter, releases the current views and reads the item on a one-thread pool.
 * The result is posted back to the GUI thread, dropped if a newer load or a hide has bumped the
 * generation, and otherwise handed to the stacked view for its kind, or to the card when nothing
 * better works. Arrow keys move between items; Space or Escape hides the window, which stops
 * playback and cancels pending results.
 */
#include "VexoTreskApp/Views/QuickLook/QuickLookWindow.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "VexoKit/Platform/FileSystem.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookCardView.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookImageView.h"
#include "VexoTreskApp/Views/QuickLook/QuickLookMediaView.h"

namespace vexo::app {

namespace {

void paintOn(QWidget& widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(role, color);
    widget.setPalette(palette);
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        // Loops until every byte is written: a partial write continues where it stopped, and an
        // interrupted call is retried.
        const ssize_t step = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step < 0 && errno == EINTR) {
            continue;
        }
        // An error or a zero-byte write gives up; empty input writes nothing and succeeds.
        if (step <= 0) {
            return false;
        }
        written += step;
    }
    return true;
}

} // namespace

// Qt::Window makes this a separate top-level window even when it has a parent.
QuickLookWindow::QuickLookWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ground_(new VexoGroundBackground(VexoProductPalette::deepCobalt, this))
    , stack_(new QStackedWidget(this))
    , image_(new QuickLookImageView(stack_))
    , pdfView_(new QPdfView(stack_))
    , media_(new QuickLookMediaView(stack_))
    , text_(new QPlainTextEdit(stack_))
    , card_(new QuickLookCardView(stack_))
{
    setObjectName(QStringLiteral("quickLookWindow"));
    setWindowTitle(QStringLiteral("Quick Look"));
    setFocusPolicy(Qt::StrongFocus);
    resize(kInitialWidth, kInitialHeight);
    // One thread means loads run one after another, in the order they were started.
    loader_.setMaxThreadCount(1);
    // The background is a plain child outside the layout, so it is lowered behind the stack and
    // sized in resizeEvent.
    ground_->lower();

    pdfView_->setPageMode(QPdfView::PageMode::MultiPage);
    pdfView_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    pdfView_->setDocumentMargins(QMargins(12, 12, 12, 12));
    paintOn(*pdfView_, QPalette::Dark, VexoGlassTokens::surface1());
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFrameShape(QFrame::NoFrame);
    paintOn(*text_, QPalette::Base, VexoGlassTokens::surface1());
    paintOn(*text_, QPalette::Text, VexoGlassTokens::textPrimary());
    // The window keeps the keyboard: its arrows step through the items, whatever view is shown.
    for (QWidget* view : {static_cast<QWidget*>(image_), static_cast<QWidget*>(pdfView_),
                          static_cast<QWidget*>(media_), static_cast<QWidget*>(text_), static_cast<QWidget*>(card_)}) {
        view->setFocusPolicy(Qt::NoFocus);
        stack_->addWidget(view);
    }
    // The scrolling views can also take focus through their viewports, so those are cleared too.
    pdfView_->viewport()->setFocusPolicy(Qt::NoFocus);
    text_->viewport()->setFocusPolicy(Qt::NoFocus);
    stack_->setCurrentWidget(card_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(stack_);
}

QuickLookWindow::~QuickLookWindow()
{
    // The bump makes any result still queued for this window stale. clear drops tasks not yet
    // started, and waitForDone waits for the running one, so no task outlives the window.
    ++generation_;
    loader_.clear();
    loader_.waitForDone();
    releaseViews();
}

void QuickLookWindow::showAtFirstItem()
{
    // Only the index and the window are set here; the item itself is loaded by reloadData or by a
    // change of index.
    currentIndex_ = 0;
    show();
    raise();
    activateWindow();
}

void QuickLookWindow::reloadData()
{
    const int count = dataSource_ != nullptr ? dataSource_->numberOfPreviewItems(*this) : 0;
    // An index out of range, or any index when the source lists nothing, falls back to 0. The
    // current item is reloaded even when the index is unchanged.
    if (currentIndex_ < 0 || currentIndex_ >= count) {
        currentIndex_ = 0;
    }
    loadCurrentItem();
}

void QuickLookWindow::setCurrentPreviewItemIndex(int index)
{
    const int count = dataSource_ != nullptr ? dataSource_->numberOfPreviewItems(*this) : 0;
    // Indexes out of range or unchanged are ignored: Left at the first item asks for -1, and
    // nothing happens.
    if (index < 0 || index >= count || index == currentIndex_) {
        return;
    }
    currentIndex_ = index;
    loadCurrentItem();
}

void QuickLookWindow::loadCurrentItem()
{
    // Taken first, so a result of an earlier load that arrives later no longer matches.
    const int generation = ++generation_;
    // Without a data source there is no item, and the empty card is shown.
    currentItem_ = dataSource_ != nullptr ? dataSource_->previewPanel(*this, currentIndex_) : std::nullopt;
    releaseViews();
    if (!currentItem_) {
        loading_ = false;
        setWindowTitle(QStringLiteral("Quick Look"));
        content_ = QuickLookContent{};
        showCard(content_);
        return;
    }
    const QString path = currentItem_->toLocalFile();
    setWindowTitle(QFileInfo(path).fileName());
    loading_ = true;
    // The box is in device pixels: an 800 by 600 stack at ratio 2 asks for 1600 by 1200, which the
    // image view divides back by the ratio.
    const QSize box = stack_->size() * devicePixelRatioF();
    // The task gets its own copies of the path, box and generation, never the window's changing
    // fields.
    loader_.start([this, generation, path, box] {
        const QuickLookContent content = QuickLookLoading::load(path, box);
        // The destructor waits for this task, so the window is alive while it posts.
        QMetaObject::invokeMethod(
            this, [this, generation, content] { contentLoaded(generation, content); }, Qt::QueuedConnection);
    });
}

void QuickLookWindow::contentLoaded(int generation, const QuickLookContent& content)
{
    // A result from an older load, or one that finished after a hide, is dropped.
    if (generation != generation_) {
        return;
    }
    content_ = content;
    showContent(content_);
}

void QuickLookWindow::showContent(const QuickLookContent& content)
{
    // Every branch ends in finishShowing, directly or through showPdf or showCard, so previewShown
    // is emitted once for each item shown.
    switch (content.kind) {
    case QuickLookContent::Kind::image:
        image_->setImage(content.image);
        stack_->setCurrentWidget(image_);
        finishShowing(content.kind);
        return;
    case QuickLookContent::Kind::pdf:
        showPdf(content);
        return;
    case QuickLookContent::Kind::audio:
    case QuickLookContent::Kind::video:
        media_->setContent(content, language_);
        stack_->setCurrentWidget(media_);
        finishShowing(content.kind);
        return;
    case QuickLookContent::Kind::text:
        text_->setPlainText(content.text);
        stack_->setCurrentWidget(text_);
        finishShowing(content.kind);
        return;
    case QuickLookContent::Kind::card:
        showCard(content);
        return;
    }
}

void QuickLookWindow::showCard(const QuickLookContent& content)
{
    card_->setContent(content, language_);
    stack_->setCurrentWidget(card_);
    finishShowing(QuickLookContent::Kind::card);
}

void QuickLookWindow::showPdf(const QuickLookContent& content)
{
    // The loader already read the bytes. The document parses them from an in-memory file at once: its
    // loading from a device waits for progress notices and takes about a second even for a tiny file.
    auto* document = new QPdfDocument(this);
    bool ready = false;
    // The memory file is closed when `memory` leaves scope at the end of this function.
    const vexo::fs::UniqueFd memory(::memfd_create("vexotresk-preview.pdf", MFD_CLOEXEC));
    if (memory.valid() && writeAll(memory.get(), content.pdfBytes)) {
        // The file is opened through its /proc path; a document with no pages counts as a failure.
        ready = document->load(QStringLiteral("/proc/self/fd/%1").arg(memory.get())) == QPdfDocument::Error::None &&
                document->pageCount() > 0;
    }
    if (!ready) {
        delete document;
        // content_ holds the same content that was passed in, so the card shows the item's facts.
        showCard(content_);
        return;
    }
    // Kept so releaseViews can delete it when the item changes.
    pdfDocument_ = document;
    pdfView_->setDocument(document);
    stack_->setCurrentWidget(pdfView_);
    finishShowing(QuickLookContent::Kind::pdf);
}

void QuickLookWindow::finishShowing(QuickLookContent::Kind kind)
{
    loading_ = false;
    shownKind_ = kind;
    emit previewShown();
}

void QuickLookWindow::releaseViews()
{
    media_->stop();
    // The view lets go of the document before the document is scheduled for deletion.
    pdfView_->setDocument(nullptr);
    if (pdfDocument_) {
        // A document tells its unloading as it goes: not to this window any more.
        pdfDocument_->disconnect(this);
        pdfDocument_->deleteLater();
        pdfDocument_ = nullptr;
    }
    // The image and text are dropped, so they are not kept in memory while no item is shown.
    image_->setImage(QImage());
    text_->clear();
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrentPreviewItemIndex(currentIndex_ - 1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrentPreviewItemIndex(currentIndex_ + 1);
        return;
    case Qt::Key_Space:
    case Qt::Key_Escape:
        hide();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void QuickLookWindow::hideEvent(QHideEvent* event)
{
    // Nothing plays or loads behind a closed window.
    if (!event->spontaneous()) {
        ++generation_;
        loading_ = false;
        releaseViews();
    }
    QWidget::hideEvent(event);
}

void QuickLookWindow::resizeEvent(QResizeEvent* event)
{
    // No layout sizes the background, so it is set to fill the whole window on every resize.
    ground_->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace vexo::app
