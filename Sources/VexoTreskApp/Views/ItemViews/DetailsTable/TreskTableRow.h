// What one row of the details table paints, made once from its entry whenever the row (or a setting it
// shows) changes, so painting only reads prepared texts, colours and the icon.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::app {

// What a row's texts depend on besides its entry.
struct TreskTableRowContext {
    bool showExtensions = true;
    // The standardized paths on the clipboard when it holds a cut, else empty.
    const std::set<std::string>* cutPaths = nullptr;
    // While the pane shows search results, the kind column shows the entry's folder relative to these.
    bool showsSearchResults = false;
    std::optional<std::string> searchedFolder;
    std::string homeFolder;
};

struct TreskTableRow {
    struct Badge {
        enum class Kind { tagDot, snippet, quarantine, git };
        Kind kind = Kind::tagDot;
        QString text;
        QColor color;
    };

    QIcon icon;
    QString displayName;
    QString dateModified;
    QString dateCreated;
    QString kind;
    // The entry's full path while the kind column shows its folder.
    QString kindToolTip;
    QString extensionText;
    QString permissions;
    QString sizeText;
    // The size the bar is scaled by; -1 for a folder not yet measured.
    std::int64_t sizeValue = -1;
    std::vector<Badge> badges;
    bool isDirectory = false;
    bool isCut = false;
    bool isHidden = false;
    bool isArchiveEntry = false;
};

TreskTableRow prepareTreskTableRow(const FileEntry& entry, const TreskTableRowContext& context);

// The name shown for an entry: without its extension when extensions are hidden (folders and names without
// one keep theirs), " ↗" after a link.
QString displayedEntryName(const FileEntry& entry, bool showExtensions);

// The folder of a search result as the kind column shows it: relative to the searched folder, else as a
// "~" path, else absolute.
std::string searchResultFolderText(const std::string& url, const std::optional<std::string>& searchedFolder,
                                   const std::string& homeFolder);

// The colour of a Git status letter.
QColor gitStatusColor(GitFileStatus status);

} // namespace vexo::app
