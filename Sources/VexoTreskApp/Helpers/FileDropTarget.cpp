/*
 * Lets a widget take dropped file URLs. attach installs an event filter that accepts drags
 * carrying at least one file URL, at points acceptsAt_ allows when it is set, and reports hover
 * changes through hoverChanged. On drop, each file URL's text becomes a provider passed with the
 * drop point to the handler. The text/uri-list payload is split by hand in forEachFileURL, which
 * the static helpers share.
 */
#include "FileDropTarget.h"

#include "VexoTreskCore/Models/FileURL.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vexo::app {
namespace {

const QString kURIListType = QStringLiteral("text/uri-list");

// Answers at once, synchronously, with the URL text exactly as it appeared in the list.
class FileURLTextProvider final : public viewmodel::DropItemProvider {
public:
    explicit FileURLTextProvider(std::string urlText) : urlText_(std::move(urlText)) {}
    bool conformsToFileURL() const override { return true; }
    void loadFileURL(LoadCallback callback) override {
        callback(LoadedItem{LoadedItem::Form::urlText, urlText_});
    }

private:
    std::string urlText_;
};

}  // namespace

// The target is parented to the widget, so it is deleted with it.
FileDropTarget* FileDropTarget::attach(QWidget* widget, Handler handler, Acceptance acceptsAt) {
    return new FileDropTarget(widget, std::move(handler), std::move(acceptsAt));
}

FileDropTarget::FileDropTarget(QWidget* widget, Handler handler, Acceptance acceptsAt)
    : QObject(widget), handler_(std::move(handler)), acceptsAt_(std::move(acceptsAt)) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

namespace {

// Calls `take` with each file URL of the list and its path, in order, until it answers false.
void forEachFileURL(const QMimeData& mimeData, const std::function<bool(std::string, std::string)>& take) {
    if (!mimeData.hasFormat(kURIListType)) return;
    // The list's raw bytes, not QMimeData::urls(): a name that is not UTF-8 must reach the model unchanged.
    const QByteArray list = mimeData.data(kURIListType);
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0) end = list.size();
        const QByteArray line = list.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#')) continue;
        std::string text(line.constData(), static_cast<std::size_t>(line.size()));
        // Lines FileURL::fromString turns into no path are skipped.
        std::optional<std::string> path = FileURL::fromString(text);
        // A false answer ends the walk; carriesFileURL uses this to stop at the first file URL.
        if (path && !take(std::move(text), std::move(*path))) return;
    }
}

}  // namespace

std::vector<std::string> FileDropTarget::fileURLTexts(const QMimeData& mimeData) {
    std::vector<std::string> texts;
    forEachFileURL(mimeData, [&texts](std::string text, std::string) {
        texts.push_back(std::move(text));
        return true;
    });
    return texts;
}

std::vector<std::string> FileDropTarget::filePaths(const QMimeData& mimeData) {
    std::vector<std::string> paths;
    forEachFileURL(mimeData, [&paths](std::string, std::string path) {
        paths.push_back(std::move(path));
        return true;
    });
    return paths;
}

bool FileDropTarget::carriesFileURL(const QMimeData& mimeData) {
    bool found = false;
    forEachFileURL(mimeData, [&found](std::string, std::string) {
        found = true;
        return false;
    });
    return found;
}

viewmodel::DropItemProviders FileDropTarget::providersFor(const QMimeData& mimeData) {
    viewmodel::DropItemProviders providers;
    for (std::string& text : fileURLTexts(mimeData)) {
        providers.push_back(std::make_shared<FileURLTextProvider>(std::move(text)));
    }
    return providers;
}

void FileDropTarget::setHovering(bool hovering) {
    // Signals only on a change, so repeated DragMove events with the same outcome emit nothing.
    if (hovering_ == hovering) return;
    hovering_ = hovering;
    emit hoverChanged(hovering);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Rechecked on every DragMove, so acceptance and hover follow the pointer across areas
        // acceptsAt_ refuses.
        const bool acceptable = drag->mimeData() && carriesFileURL(*drag->mimeData()) &&
                                (!acceptsAt_ || acceptsAt_(drag->position().toPoint()));
        if (acceptable) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        setHovering(acceptable);
        // Drag events are consumed here, so the widget's own drag handling never sees them.
        return true;
    }
    case QEvent::DragLeave:
        setHovering(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setHovering(false);
        const QPoint point = drop->position().toPoint();
        const auto providers = drop->mimeData() ? providersFor(*drop->mimeData()) : viewmodel::DropItemProviders{};
        // The handler runs only with at least one provider, an accepted point and a handler set;
        // its false answer, or any failed check, ignores the drop.
        const bool handled = !providers.empty() && (!acceptsAt_ || acceptsAt_(point)) && handler_ &&
                             handler_(providers, point);
        if (handled) {
            // Whatever the model did, the source must not delete its items: it always hears Copy.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vexo::app
