// What the preview window shows for one item, read off the GUI thread: the kind of view it gets and that
// view's payload, with the facts of the item's card filled in for every kind (a view that fails shows them).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vexo::app {

struct QuickLookContent {
    enum class Kind { image, pdf, audio, video, text, card };

    Kind kind = Kind::card;
    QString path;
    QString name;

    // image: decoded to fit the box it was asked for, never enlarged.
    QImage image;
    // pdf: the whole file, handed to the document viewer from memory.
    QByteArray pdfBytes;
    // text: the start of the file, decoded.
    QString text;
    bool textTruncated = false;

    // The card.
    bool isDirectory = false;
    QString kindDescription;
    QString extension;
    std::optional<std::int64_t> size;
    std::optional<std::int64_t> itemCount;
    QDateTime modified;
};

namespace QuickLookLoading {

inline constexpr std::size_t kTextByteLimit = 256 * 1024;
// A larger PDF shows its card rather than being held in memory.
inline constexpr std::int64_t kPdfByteLimit = 256LL * 1024 * 1024;
// The same limit the thumbnails keep: a header cannot make the decode take more.
inline constexpr std::int64_t kImageDecodeByteLimit = 128LL * 1024 * 1024;

// Reads the item at `path` for the preview; any thread, synchronous, never fails (the card is the answer
// when nothing better can be read). Content is read from regular files only, through a final link.
QuickLookContent load(const QString& path, const QSize& imageBox);

// The bytes of a text file's start as text: UTF-8, else Windows-1254, else Latin-1; nothing when they look
// binary (a zero byte among the first 1024). `cut` says the file goes on, so a character split at the end
// is dropped rather than making the whole text fail as UTF-8.
std::optional<QString> decodeText(std::string_view bytes, bool cut);

} // namespace QuickLookLoading

} // namespace vexo::app
