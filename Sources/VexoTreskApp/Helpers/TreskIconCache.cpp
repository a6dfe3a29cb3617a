#include "TreskIconCache.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

namespace vexo::app {

TreskIconCache& TreskIconCache::shared() {
    static TreskIconCache cache;
    return cache;
}

TreskIconCache::TreskIconCache() : iconCache_(kIconCountLimit) {}

QString TreskIconCache::iconKey(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                                bool isVirtualArchive) {
    if (isVirtualArchive) {
        if (isDirectory) return QStringLiteral("__vfolder__");
        return QStringLiteral("vext:") + fileExtension;
    }
    if (isDirectory && !isPackage) return QStringLiteral("__folder__");
    if (!isDirectory && !isPackage && !path.endsWith(QStringLiteral(".app")) && !fileExtension.isEmpty()) {
        return QStringLiteral("ext:") + fileExtension;
    }
    return path;
}

QIcon TreskIconCache::icon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                           bool isVirtualArchive) {
    const QString key = iconKey(path, fileExtension, isDirectory, isPackage, isVirtualArchive);
    if (const QIcon* hit = iconCache_.object(key)) return *hit;
    auto* made = new QIcon(makeIcon(path, fileExtension, isDirectory, isPackage, isVirtualArchive));
    const QIcon result = *made;
    iconCache_.insert(key, made);
    return result;
}

QIcon TreskIconCache::makeIcon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                               bool isVirtualArchive) const {
    // Types are matched by name only, so making an icon never reads the file.
    static const QMimeDatabase mimeDatabase;
    QStyle* style = QApplication::style();
    const QIcon genericFile = style ? style->standardIcon(QStyle::SP_FileIcon) : QIcon();
    const auto themed = [&](const QMimeType& type) {
        QIcon found = QIcon::fromTheme(type.iconName());
        if (found.isNull()) found = QIcon::fromTheme(type.genericIconName());
        return found.isNull() ? genericFile : found;
    };
    if (isDirectory && !isPackage) {
        QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
        if (folder.isNull() && style) folder = style->standardIcon(QStyle::SP_DirIcon);
        return folder;
    }
    if (!isVirtualArchive) {
        return themed(mimeDatabase.mimeTypeForFile(path, QMimeDatabase::MatchExtension));
    }
    if (fileExtension.isEmpty()) return themed(mimeDatabase.mimeTypeForName(QStringLiteral("application/octet-stream")));
    return themed(mimeDatabase.mimeTypeForFile(QStringLiteral("x.") + fileExtension, QMimeDatabase::MatchExtension));
}

}  // namespace vexo::app
