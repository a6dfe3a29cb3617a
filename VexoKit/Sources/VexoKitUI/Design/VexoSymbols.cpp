#include "VexoKitUI/Design/VexoSymbols.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <mutex>

namespace VexoSymbols {

namespace {

// Resource file of each name; drawings from Tabler Icons (MIT, licence beside them).
QString resourceFor(const QString& name)
{
    static const QHash<QString, QString> files = {
        {"checkmark.circle.fill", "circle-check-filled.svg"},
        {"exclamationmark.triangle.fill", "alert-triangle-filled.svg"},
        {"bolt.fill", "bolt-filled.svg"},
        {"sun.max.fill", "sun-filled.svg"},
        {"externaldrive.badge.timemachine", "database-filled.svg"},
        {"xmark.octagon.fill", "circle-x-filled.svg"},
        {"scope", "crosshair.svg"},
        {"bolt.circle.fill", "circle-bolt-filled.svg"},
        {"chart.bar.xaxis", "chart-bar.svg"},
        {"rectangle.inset.topright.filled", "picture-in-picture-top-filled.svg"},
        {"thermometer.medium", "temperature.svg"},
        {"square.grid.2x2.fill", "layout-grid-filled.svg"},
        {"memorychip", "cpu.svg"},
        {"checkmark.seal.fill", "rosette-discount-check-filled.svg"},
        {"circle", "circle.svg"},
        {"xmark", "x.svg"},
        {"xmark.circle.fill", "circle-x-filled.svg"},
        {"ladybug.fill", "bug-filled.svg"},
        {"sparkles", "sparkles-filled.svg"},
        {"lightbulb.fill", "bulb-filled.svg"},
        {"bubble.left.and.bubble.right.fill", "messages-filled.svg"},
        {"safari", "brand-safari.svg"},
        {"photo.on.rectangle.angled", "library-photo.svg"},
        {"doc.on.clipboard", "clipboard-copy.svg"},
        {"plus.circle", "circle-plus.svg"},
        {"rectangle", "square.svg"},
        {"rectangle.split.2x1", "layout-columns.svg"},
        {"rectangle.split.1x2", "layout-rows.svg"},
        {"rectangle.split.2x2", "border-all.svg"},
        {"bolt.horizontal.circle", "bolt.svg"},
        {"desktopcomputer", "device-desktop.svg"},
        {"arrow.uturn.backward", "arrow-back-up.svg"},
        {"arrow.uturn.forward", "arrow-forward-up.svg"},
        {"arrow.left.arrow.right", "arrows-left-right.svg"},
        {"tray.full", "inbox.svg"},
        {"terminal", "terminal-2.svg"},
        {"sidebar.right", "layout-sidebar-right.svg"},
        {"gearshape", "settings.svg"},
        {"gauge.with.dots.needle.33percent", "gauge.svg"},
        {"exclamationmark.octagon.fill", "alert-octagon-filled.svg"},
        {"chevron.down", "chevron-down.svg"},
        {"chevron.right", "chevron-right.svg"},
        {"qrcode", "qrcode.svg"},
        {"key.fill", "key-filled.svg"},
        {"arrow.clockwise", "refresh.svg"},
        // Places, drives and the folder tree of the navigation sidebar.
        {"trash", "trash.svg"},
        {"trash.fill", "trash-filled.svg"},
        {"icloud.fill", "cloud-filled.svg"},
        {"pin", "pin.svg"},
        {"folder.fill", "folder-filled.svg"},
        {"house.fill", "home-filled.svg"},
        {"internaldrive.fill", "server-filled.svg"},
        {"externaldrive.fill", "usb.svg"},
        {"clock.arrow.circlepath", "history.svg"},
        {"externaldrive.badge.exclamationmark", "database-exclamation.svg"},
        {"camera.viewfinder", "screenshot.svg"},
        {"arrow.down.circle", "circle-arrow-down.svg"},
        {"arrow.down.circle.fill", "circle-arrow-down-filled.svg"},
        {"chevron.left.forwardslash.chevron.right", "code.svg"},
        {"externaldrive.connected.to.line.below", "network.svg"},
        {"eject.fill", "player-eject-filled.svg"},
        {"menubar.dock.rectangle", "layout-bottombar.svg"},
        {"doc.fill", "file-filled.svg"},
        {"app.badge.fill", "apps-filled.svg"},
        {"hammer.fill", "hammer.svg"},
        {"sparkles.rectangle.stack.fill", "sparkles-filled.svg"},
        {"star.fill", "star-filled.svg"},
    };
    const auto it = files.find(name);
    return it == files.end() ? QString() : ":/vexo/symbols/" + *it;
}

struct SymbolCache {
    std::mutex mutex;
    QCache<QString, QImage> images{128};
};

SymbolCache& cache()
{
    static SymbolCache instance;
    return instance;
}

} // namespace

bool contains(const QString& name) { return !resourceFor(name).isEmpty(); }

QImage image(const QString& name, double size, const QColor& color, double devicePixelRatio)
{
    const QString file = resourceFor(name);
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    if (file.isEmpty() || pixels < 1 || pixels > 4096) {
        return {};
    }
    const QString key = QString("%1|%2|%3|%4").arg(name).arg(size).arg(color.name(QColor::HexArgb)).arg(devicePixelRatio);
    {
        std::lock_guard lock(cache().mutex);
        if (const QImage* hit = cache().images.object(key)) {
            return *hit;
        }
    }
    QImage made(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // Keep the drawing's shape, take the colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(made.rect(), color);
    painter.end();
    made.setDevicePixelRatio(devicePixelRatio);

    std::lock_guard lock(cache().mutex);
    cache().images.insert(key, new QImage(made));
    return made;
}

} // namespace VexoSymbols
