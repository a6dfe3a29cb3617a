// Lets any widget take files dropped on it: a drag that carries at least one file URL is accepted, and the
// drop hands one provider per file URL, in list order, to the view's handler. It draws nothing; a view
// that highlights its target listens to hoverChanged.
#pragma once

#include "VexoTreskApp/ViewModels/Ports/DropItemProvider.h"

#include <QObject>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QMimeData;

namespace vexo::app {

class FileDropTarget : public QObject {
    Q_OBJECT
public:
    // Gets the providers and the drop point in the target's coordinates; its answer is the drop's result.
    using Handler = std::function<bool(const viewmodel::DropItemProviders&, QPoint)>;
    // Whether a drag hovering at that point may drop there; without one every point accepts.
    using Acceptance = std::function<bool(QPoint)>;

    // Installs the target on `widget` (for a scroll area pass its viewport), which owns it.
    static FileDropTarget* attach(QWidget* widget, Handler handler, Acceptance acceptsAt = {});

    // The file URLs of a drop as their texts, in list order; web links, plain text and images give none.
    static std::vector<std::string> fileURLTexts(const QMimeData& mimeData);
    // The local paths of those file URLs, decoded, in list order.
    static std::vector<std::string> filePaths(const QMimeData& mimeData);
    // Whether the drop holds a file URL at all; stops at the first.
    static bool carriesFileURL(const QMimeData& mimeData);
    // One provider per file URL, each answering its load at once with the URL text.
    static viewmodel::DropItemProviders providersFor(const QMimeData& mimeData);

signals:
    // True while an acceptable drag hovers over the target.
    void hoverChanged(bool hovering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDropTarget(QWidget* widget, Handler handler, Acceptance acceptsAt);
    void setHovering(bool hovering);

    Handler handler_;
    Acceptance acceptsAt_;
    bool hovering_ = false;
};

}  // namespace vexo::app
