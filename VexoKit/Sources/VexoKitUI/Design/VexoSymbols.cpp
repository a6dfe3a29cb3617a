/*
 * Turns a symbol name into an SVG from the kit's Qt resources, rendered into a square image and
 * recoloured. `resourceFor` maps each known name to a file and yields an empty path for anything
 * else. `contains` and `image` both treat an empty path as "no such symbol". `image` looks in a
 * process-wide, size-limited cache keyed by name, size, colour and pixel ratio. On a miss it
 * renders and tints outside the lock, then stores a copy, so later requests with the same four
 * inputs skip the SVG work.
 */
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
    // The table is a function-local static, so it is built once on first use. Several names map to
    // the same file, for example the terminal variants and the exchange arrows. To add a symbol,
    // add a pair here and ship the file under the same resource prefix.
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
        {"sidebar.left", "layout-sidebar.svg"},
        {"gearshape", "settings.svg"},
        {"gauge.with.dots.needle.33percent", "gauge.svg"},
        {"exclamationmark.octagon.fill", "alert-octagon-filled.svg"},
        {"chevron.down", "chevron-down.svg"},
        {"chevron.right", "chevron-right.svg"},
        {"qrcode", "qrcode.svg"},
        {"key.fill", "key-filled.svg"},
        {"arrow.clockwise", "refresh.svg"},
        {"bubble.left.and.exclamationmark.bubble.right", "message-report.svg"},
        {"tag.fill", "tag-filled.svg"},
        {"clock.arrow.circlepath", "history.svg"},
        {"doc.text.magnifyingglass", "file-search.svg"},
        {"doc.on.doc", "copy.svg"},
        {"folder", "folder.svg"},
        {"trash", "trash.svg"},
        // The conflict, batch rename and folder comparison sheets.
        {"arrow.triangle.2.circlepath.circle.fill", "refresh-dot.svg"},
        {"clock.arrow.2.circlepath", "clock-up.svg"},
        {"doc.on.doc.fill", "copy-filled.svg"},
        {"forward.end.fill", "player-skip-forward-filled.svg"},
        {"arrow.right", "arrow-right.svg"},
        {"arrow.left", "arrow-left.svg"},
        {"return", "corner-down-left.svg"},
        {"arrow.left.arrow.right.square.fill", "arrows-exchange.svg"},
        // The right-click menus of the file lists.
        {"arrow.up.right.square", "external-link.svg"},
        {"folder.fill.badge.plus", "folder-plus.svg"},
        {"plus.square.on.square", "copy-plus.svg"},
        {"pin.fill", "pinned-filled.svg"},
        {"app.dashed", "apps.svg"},
        {"eye", "eye.svg"},
        {"scissors", "scissors.svg"},
        {"arrow.right.doc.on.clipboard", "file-arrow-right.svg"},
        {"arrow.right.circle", "circle-arrow-right.svg"},
        {"pencil", "pencil.svg"},
        {"link.badge.plus", "link-plus.svg"},
        {"arrow.triangle.turn.up.right.diamond", "direction-sign.svg"},
        {"textformat.abc.dottedunderline", "abc.svg"},
        {"paperplane", "send.svg"},
        {"square.and.arrow.up", "share.svg"},
        {"link", "link.svg"},
        {"archivebox", "archive.svg"},
        {"tag", "tag.svg"},
        {"square.grid.2x2", "layout-grid.svg"},
        {"info.circle", "info-circle.svg"},
        {"macwindow", "app-window.svg"},
        {"trash.slash", "trash-off.svg"},
        {"arrow.up.arrow.down", "arrows-sort.svg"},
        {"rectangle.3.group", "layout-board.svg"},
        {"magnifyingglass", "search.svg"},
        {"plus.circle.fill", "circle-plus-filled.svg"},
        {"checkmark.square.fill", "square-check-filled.svg"},
        {"square", "square.svg"},
        {"arrow.left.arrow.right.square", "arrows-exchange.svg"},
        {"chart.pie.fill", "chart-pie-filled.svg"},
        {"folder.badge.plus", "folder-plus.svg"},
        {"doc.badge.gearshape", "file-settings.svg"},
        {"doc.text", "file-text.svg"},
        {"doc.text.fill", "document-lines-filled.svg"},
        {"square.and.arrow.down", "tray-arrow-down.svg"},
        {"doc.richtext", "file-description.svg"},
        {"curlybraces", "braces.svg"},
        {"chevron.left.forwardslash.chevron.right", "code.svg"},
        {"apple.terminal", "terminal-2.svg"},
        {"list.bullet.indent", "list-tree.svg"},
        {"key", "key.svg"},
        {"globe", "world.svg"},
        {"swift", "brand-swift.svg"},
        {"list.bullet.rectangle", "list-details.svg"},
        {"list.bullet", "list.svg"},
        {"square.grid.3x3", "grid-dots.svg"},
        {"rectangle.grid.2x2", "layout-2.svg"},
        {"rectangle.split.3x1", "columns-3.svg"},
        // The pane's search bar, type strip, empty state, footer and address bar.
        {"folder.badge.questionmark", "folder-question.svg"},
        {"photo", "photo.svg"},
        {"play.rectangle", "movie.svg"},
        {"archivebox.fill", "archive-filled.svg"},
        {"arrow.up.bin", "package-export.svg"},
        {"hourglass", "hourglass.svg"},
        {"chevron.left", "chevron-left.svg"},
        {"arrow.up", "arrow-up.svg"},
        // Places, drives and the folder tree of the navigation sidebar.
        {"trash.fill", "trash-filled.svg"},
        {"icloud.fill", "cloud-filled.svg"},
        {"pin", "pin.svg"},
        {"folder.fill", "folder-filled.svg"},
        {"house.fill", "home-filled.svg"},
        {"internaldrive.fill", "server-filled.svg"},
        {"externaldrive.fill", "usb.svg"},
        {"externaldrive.badge.exclamationmark", "database-exclamation.svg"},
        {"camera.viewfinder", "screenshot.svg"},
        {"arrow.down.circle", "circle-arrow-down.svg"},
        {"arrow.down.circle.fill", "circle-arrow-down-filled.svg"},
        {"externaldrive.connected.to.line.below", "network.svg"},
        {"externaldrive.connected.to.line.below.fill", "network.svg"},
        {"server.rack", "server-filled.svg"},
        {"doc.badge.plus", "file-plus.svg"},
        {"eject.fill", "player-eject-filled.svg"},
        {"menubar.dock.rectangle", "layout-bottombar.svg"},
        {"doc.fill", "file-filled.svg"},
        {"app.badge.fill", "apps-filled.svg"},
        {"hammer.fill", "hammer.svg"},
        {"sparkles.rectangle.stack.fill", "sparkles-filled.svg"},
        {"star.fill", "star-filled.svg"},
        // The AI settings card's own-key and advanced sections.
        {"checkmark.shield.fill", "shield-check-filled.svg"},
        {"arrow.triangle.2.circlepath", "refresh.svg"},
        // The inspector's cards and the suite siblings' chips.
        {"checkmark", "check.svg"},
        {"minus", "minus.svg"},
        {"checkmark.shield", "shield-check.svg"},
        {"exclamationmark.shield.fill", "shield-exclamation.svg"},
        {"arrow.triangle.turn.up.right.diamond.fill", "direction-sign-filled.svg"},
        {"brain.head.profile", "brain.svg"},
        {"arrow.left.arrow.right.circle.fill", "arrows-exchange.svg"},
        {"magnifyingglass.circle.fill", "zoom-filled.svg"},
        {"terminal.fill", "terminal-2.svg"},
        {"arrow.triangle.branch", "git-branch.svg"},
        {"tablecells.fill", "table-filled.svg"},
        {"cylinder.split.1x2.fill", "database.svg"},
        {"ruler.fill", "ruler-2.svg"},
        {"camera.filters", "filters.svg"},
        {"play.rectangle.on.rectangle.fill", "movie.svg"},
        {"music.note.list", "playlist.svg"},
        {"waveform.path", "wave-sine.svg"},
        {"book.pages.fill", "book-filled.svg"},
        // The properties dialog and the select-by-pattern sheet.
        {"lock.shield", "shield-lock.svg"},
        {"checkmark.seal", "rosette-discount-check.svg"},
        {"arrow.down.right.and.arrow.up.left", "arrows-diagonal-minimize-2.svg"},
        {"asterisk.circle", "circle-asterisk.svg"},
        // The settings sheet; the tray popover draws the layouts named above.
        {"gearshape.fill", "settings-filled.svg"},
        // The bottom drawer's shelf, transfers and terminal tabs.
        {"tray.full.fill", "inbox-filled.svg"},
        {"plus", "plus.svg"},
        {"arrow.down.doc", "file-download.svg"},
        {"xmark.circle", "circle-x.svg"},
        {"stop.circle.fill", "circle-stop-filled.svg"},
        // The pane's tab bar and search box.
        {"pin.slash", "pinned-off.svg"},
        {"xmark.square", "square-x.svg"},
        {"arrow.right.to.line", "arrow-bar-to-right.svg"},
        {"eye.fill", "eye-filled.svg"},
        {"eye.slash", "eye-off.svg"},
        // The inspector's PDF pages and its sound and film player.
        {"play.circle.fill", "circle-play-filled.svg"},
        {"pause.circle.fill", "circle-pause-filled.svg"},
        {"play.fill", "player-play-filled.svg"},
        {"pause.fill", "player-pause-filled.svg"},
        {"speaker.wave.2.fill", "volume.svg"},
        {"speaker.slash.fill", "volume-off.svg"},
    };
    // A name missing from the table yields an empty QString. Both public functions treat that as
    // unknown, so the prefix is only ever joined to a real entry.
    const auto it = files.find(name);
    return it == files.end() ? QString() : ":/vexo/symbols/" + *it;
}

// Bundles the cache with the mutex that guards it. Every read and every insert in `image` takes
// this lock, while rendering runs without it.
struct SymbolCache {
    std::mutex mutex;
    // The cache holds at most 128 entries. Each insert uses the default cost of one, so the least
    // recently used image is dropped when a 129th is added.
    QCache<QString, QImage> images{128};
};

SymbolCache& cache()
{
    // A function-local static, so the cache and mutex are created on first use and live for the
    // rest of the process.
    static SymbolCache instance;
    return instance;
}

} // namespace

// Answers from the table alone and never loads or renders the file.
bool contains(const QString& name) { return !resourceFor(name).isEmpty(); }

QImage image(const QString& name, double size, const QColor& color, double devicePixelRatio)
{
    const QString file = resourceFor(name);
    // The side in device pixels is the logical size times the ratio, rounded. For example, 16 at a
    // ratio of 1.5 gives 24, and 13 at 1.25 gives 16.25, which rounds to 16.
    const int pixels = static_cast<int>(std::lround(size * devicePixelRatio));
    // A size of zero or below, or one that rounds under a pixel, gives a null image. So does
    // anything over 4096 device pixels. Callers such as the symbol button then draw nothing.
    if (file.isEmpty() || pixels < 1 || pixels > 4096) {
        return {};
    }
    // All four inputs are part of the key. The colour is written with its alpha, so the same hue
    // at two opacities gives two separate entries, and the same logical size at two ratios does
    // too.
    const QString key = QString("%1|%2|%3|%4").arg(name).arg(size).arg(color.name(QColor::HexArgb)).arg(devicePixelRatio);
    {
        std::lock_guard lock(cache().mutex);
        // A hit returns a copy of the stored QImage. The cache keeps ownership of its own object,
        // which eviction may delete at any time, so the pointer is not kept beyond this block.
        if (const QImage* hit = cache().images.object(key)) {
            return *hit;
        }
    }
    // Premultiplied ARGB is the format QPainter draws into fastest. Filling with transparent first
    // matters because a new QImage's pixels are uninitialised.
    QImage made(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    // The renderer reads the resource path directly. If the file cannot be loaded, nothing is
    // drawn and the result is a transparent square, which is still cached.
    QSvgRenderer renderer(file);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is stretched to the full pixel square, whatever the SVG's own view box.
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    // Keep the drawing's shape, take the colour asked for.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // In SourceIn mode every pixel takes the requested colour, scaled by the alpha the drawing
    // left there. Anti-aliased edges keep their softness, and a half-transparent colour yields a
    // half-transparent symbol.
    painter.fillRect(made.rect(), color);
    painter.end();
    // With the ratio set, a painter treats the image as `size` logical pixels wide. This is why
    // the symbol button can offset it by half the box.
    made.setDevicePixelRatio(devicePixelRatio);

    // A second lock, because the render ran unlocked. Two callers missing on the same key may both
    // render it, and the later insert replaces the earlier entry.
    std::lock_guard lock(cache().mutex);
    // The cache takes ownership of this heap copy. The caller gets its own copy back.
    cache().images.insert(key, new QImage(made));
    return made;
}

} // namespace VexoSymbols
