/*
 * Writes file paths to the desktop clipboard as a text/uri-list, built from FileURL strings, plus
 * the same paths as newline-separated plain text. Reads a URI list back as raw entries, and writes
 * plain text.
 */
#include "VexoTreskApp/Bindings/Ports/QtPasteboardPort.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::app {

namespace {

const QString kURIListType = QStringLiteral("text/uri-list");

} // namespace

void QtPasteboardPort::writeFileURLs(const std::vector<std::string>& paths)
{
    // Built by hand rather than through QUrl: a name that is not UTF-8 must come back byte for byte.
    QByteArray uriList;
    QByteArray plain;
    for (const std::string& path : paths) {
        // Each URI entry ends in CRLF. The plain text puts one path per line with no trailing
        // newline, so paths {"/a", "/b"} give "/a\n/b".
        uriList += QByteArray::fromStdString(FileURL::toString(path)) + "\r\n";
        if (!plain.isEmpty()) {
            plain += '\n';
        }
        plain += QByteArray::fromStdString(path);
    }
    // setMimeData hands this object to the clipboard.
    auto* data = new QMimeData;
    data->setData(kURIListType, uriList);
    data->setText(QString::fromUtf8(plain));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::vector<std::string> QtPasteboardPort::readURLs()
{
    std::vector<std::string> urls;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(kURIListType)) {
        return urls;
    }
    // Splitting on LF and trimming each line copes with lists ending in CRLF or LF. A line
    // starting with '#' is a comment.
    for (QByteArray line : data->data(kURIListType).split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // Kept as the bytes of the entry, not decoded.
        urls.push_back(line.toStdString());
    }
    return urls;
}

void QtPasteboardPort::writeText(const std::string& text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

} // namespace vexo::app
