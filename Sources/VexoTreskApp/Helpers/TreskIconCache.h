// The shared store of the images drawn beside entries: one icon per file type (or per path for
// applications, packages and extension-less files), made once and shared by every row and tile.
#pragma once

#include <QCache>
#include <QIcon>
#include <QString>

namespace vexo::app {

class TreskIconCache {
public:
    // Created on first use and kept for the life of the process; used on the GUI thread only.
    static TreskIconCache& shared();

    // Never a null icon. `fileExtension` is used exactly as given (its case is part of the key);
    // entries inside an archive never touch the disk.
    QIcon icon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
               bool isVirtualArchive);

    // The key the icon is kept under; public so callers and tests can see which entries share one.
    static QString iconKey(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                           bool isVirtualArchive);

    static constexpr int kIconCountLimit = 1200;
    static constexpr int kIconPointSize = 32;

private:
    TreskIconCache();
    QIcon makeIcon(const QString& path, const QString& fileExtension, bool isDirectory, bool isPackage,
                   bool isVirtualArchive) const;

    QCache<QString, QIcon> iconCache_;
};

}  // namespace vexo::app
