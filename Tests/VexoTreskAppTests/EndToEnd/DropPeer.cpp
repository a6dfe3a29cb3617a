// Another application for the drag and drop tests: a plain Qt window that either takes drops and prints
// what it received, or starts a drag of the paths it was given when pressed.
//
//   vexo-drop-peer X Y                  takes drops; prints "drop ACTION HEX" per drop (HEX: the text/uri-list
//                                       bytes in hexadecimal)
//   vexo-drop-peer X Y --drag LIST      drags the paths LIST holds (one a line) as file URLs made from their
//                                       bytes; prints "dragged ACTION" with the action the drop answered
//
// It prints "ready" once its window is shown at X, Y.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* actionName(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "Copy";
    case Qt::MoveAction:
        return "Move";
    case Qt::LinkAction:
        return "Link";
    default:
        return "None";
    }
}

class PeerWindow : public QWidget {
public:
    explicit PeerWindow(QList<QByteArray> paths)
        : paths_(std::move(paths))
    {
        setAcceptDrops(paths_.isEmpty());
        setWindowTitle(QStringLiteral("Drop Peer"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 90, 60));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter,
                         paths_.isEmpty() ? QStringLiteral("drop here") : QStringLiteral("drag from here"));
    }

    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
            event->acceptProposedAction();
        }
    }

    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }

    void dropEvent(QDropEvent* event) override
    {
        const QByteArray list = event->mimeData()->data(QStringLiteral("text/uri-list"));
        event->acceptProposedAction();
        std::printf("drop %s %s\n", actionName(event->dropAction()), list.toHex().constData());
        std::fflush(stdout);
    }

    void mousePressEvent(QMouseEvent*) override
    {
        if (paths_.isEmpty()) {
            return;
        }
        // The URLs from the names' bytes, as a desktop toolkit writes them.
        QByteArray list;
        for (const QByteArray& path : paths_) {
            list += "file://" + path.toPercentEncoding("/") + "\r\n";
        }
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"), list);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("dragged %s\n", actionName(result));
        std::fflush(stdout);
    }

private:
    QList<QByteArray> paths_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vexo-drop-peer X Y [--drag LIST]\n");
        return 2;
    }
    // The paths as bytes: a name that is not UTF-8 must not pass through a text decoder.
    QList<QByteArray> paths;
    if (argc >= 5 && std::strcmp(argv[3], "--drag") == 0) {
        QFile list(QFile::decodeName(argv[4]));
        if (!list.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "vexo-drop-peer: cannot read %s\n", argv[4]);
            return 1;
        }
        for (const QByteArray& line : list.readAll().split('\n')) {
            if (!line.isEmpty()) {
                paths.append(line);
            }
        }
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    QApplication application(argc, argv);
    PeerWindow window(paths);
    window.setGeometry(x, y, 420, 260);
    window.show();
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return application.exec();
}
