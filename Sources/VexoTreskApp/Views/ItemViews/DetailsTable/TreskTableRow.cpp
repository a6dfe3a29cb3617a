/*
 * Turns one FileEntry and the pane's display context into a TreskTableRow of ready-made strings,
 * colours, badges and an icon. prepareTreskTableRow does the work by calling the three public
 * helpers here (shown name, search-result folder, Git colour) and the small local helpers for
 * UTF-8 conversion, dates and the dash for absent values. The row it returns holds only values,
 * not references into the entry.
 */
#include "VexoTreskApp/Views/ItemViews/DetailsTable/TreskTableRow.h"

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskApp/Helpers/VisibleNames.h"

namespace vexo::app {

namespace {

// Converts with an explicit length, so every byte of the string is read as UTF-8, including any
// zero bytes, instead of stopping at the first zero.
QString fromBytes(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const QString& absentText()
{
    // A function-local static built on first use, so the date and extension texts all return
    // references to this one string.
    static const QString dash = QStringLiteral("—");
    return dash;
}

QString dateText(const std::optional<vexo::Date>& date)
{
    return date ? LocaleFormat::dateTime(*date) : absentText();
}

// True only when path lies strictly below folder: folder "/a/b" matches "/a/b/c" but not "/a/b"
// itself (the path must be longer) and not "/a/bc" (the next character must be '/'). A folder
// given with a trailing '/' never matches, since the character after it would have to be a second
// '/'.
bool startsWithFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

QString displayedEntryName(const FileEntry& entry, bool showExtensions)
{
    // The extension is dropped only for a file that has one while extensions are hidden:
    // "notes.txt" shows as "notes", but a folder "archive.d" keeps its whole name.
    QString name = showExtensions || entry.isDirectory() || entry.fileExtension().empty()
        ? visibleName(entry.name())
        : visibleName(vexo::pathtext::deletingPathExtension(entry.name()));
    if (entry.isSymlink()) {
        name += QStringLiteral(" ↗");
    }
    return name;
}

std::string searchResultFolderText(const std::string& url, const std::optional<std::string>& searchedFolder,
                                   const std::string& homeFolder)
{
    // The parent folder here and the searched folder below go through the same standardized()
    // call, so both sides of the prefix test are spelled alike.
    const std::string parent = vexo::standardpath::standardized(vexo::pathtext::deletingLastPathComponent(url));
    if (searchedFolder) {
        const std::string base = vexo::standardpath::standardized(*searchedFolder);
        if (startsWithFolder(parent, base)) {
            // Adding 1 to base.size() skips the separating '/': parent "/p/src/ui" under base "/p"
            // gives "src/ui". A result directly inside the searched folder fails startsWithFolder
            // because the sizes are equal, so it falls through to the home-relative form.
            return parent.substr(base.size() + 1);
        }
    }
    const std::string home = vexo::standardpath::standardized(homeFolder);
    // An item right in the home folder names it in full, as the inspector does.
    return vexo::standardpath::isInside(parent, home) ? vexo::standardpath::abbreviatingHome(parent, home) : parent;
}

QColor gitStatusColor(GitFileStatus status)
{
    // Conflicted and deleted share one colour. Ignored and clean leave the switch and get the
    // half-transparent white below, as does any value the switch does not list.
    switch (status) {
    case GitFileStatus::conflicted:
    case GitFileStatus::deleted:
        return QColor(255, 100, 124);
    case GitFileStatus::modified:
        return QColor(255, 184, 77);
    case GitFileStatus::added:
        return QColor(62, 230, 168);
    case GitFileStatus::renamed:
        return QColor(124, 164, 255);
    case GitFileStatus::untracked:
        return QColor(82, 240, 255);
    case GitFileStatus::ignored:
    case GitFileStatus::clean:
        break;
    }
    return QColor::fromRgbF(1, 1, 1, 0.5f);
}

TreskTableRow prepareTreskTableRow(const FileEntry& entry, const TreskTableRowContext& context)
{
    // Flags are copied first and the texts follow. Badges come last in a fixed order: up to three
    // tag dots, then the content snippet, quarantine and Git.
    TreskTableRow row;
    row.isDirectory = entry.isDirectory();
    row.isHidden = entry.isHidden();
    row.isArchiveEntry = entry.isVirtualArchiveEntry();
    // A null cutPaths means nothing is cut, so no row is marked. The lookup uses the entry's url
    // as stored, so it only matches a path spelled exactly as in the set.
    row.isCut = context.cutPaths && context.cutPaths->count(entry.url()) > 0;
    row.icon = TreskIconCache::shared().icon(fromBytes(entry.url()), fromBytes(entry.fileExtension()),
                                             entry.isDirectory(), entry.isPackage(), entry.isVirtualArchiveEntry());
    row.displayName = displayedEntryName(entry, context.showExtensions);
    row.dateModified = dateText(entry.modifiedAt());
    row.dateCreated = dateText(entry.createdAt());
    // In search results the kind column shows the result's folder and the tooltip shows its full
    // path. Otherwise kindToolTip stays empty.
    if (context.showsSearchResults) {
        row.kind = visibleName(searchResultFolderText(entry.url(), context.searchedFolder, context.homeFolder));
        row.kindToolTip = visibleName(entry.url());
    } else {
        row.kind = fromBytes(entry.kindDescription());
    }
    // Folders leave extensionText empty. A file with no extension, such as "README", gets the
    // dash; any other file gets a dot followed by its extension.
    if (!entry.isDirectory()) {
        row.extensionText = entry.fileExtension().empty() ? absentText()
                                                          : QStringLiteral(".") + visibleName(entry.fileExtension());
    }
    row.permissions = QString::fromStdString(entry.permissionOctalString());
    // A folder that has not been measured shows "--" with sizeValue -1. A measured folder uses
    // calculatedFolderBytes and a file uses its own size, and both are formatted the same way.
    if (entry.isDirectory() && !entry.calculatedFolderBytes()) {
        row.sizeText = QStringLiteral("--");
        row.sizeValue = -1;
    } else {
        row.sizeValue = entry.isDirectory() ? *entry.calculatedFolderBytes() : entry.sizeBytes();
        row.sizeText = QString::fromStdString(VexoByteFormatter::format(row.sizeValue));
    }

    const std::vector<std::string>& tags = entry.finderTags();
    // Only the first three tags are examined, and a tag with no known colour is skipped rather
    // than replaced, so a row gets between zero and three dots.
    for (std::size_t i = 0; i < tags.size() && i < 3; ++i) {
        if (const auto color = finderTagColorFromTagName(tags[i])) {
            row.badges.push_back({TreskTableRow::Badge::Kind::tagDot, {}, QColor::fromRgb(hexColor(*color))});
        }
    }
    if (const auto& snippet = entry.contentMatchSnippet()) {
        row.badges.push_back(
            {TreskTableRow::Badge::Kind::snippet, fromBytes(*snippet), QColor::fromRgbF(0.45f, 0.9f, 1.0f, 0.92f)});
    }
    if (entry.hasQuarantine()) {
        row.badges.push_back({TreskTableRow::Badge::Kind::quarantine, QStringLiteral("Q"), QColor::fromRgbF(1.0f, 0.72f, 0.3f)});
    }
    // Clean and ignored files get no Git badge. Every other status shows its raw value as text, in
    // the colour gitStatusColor gives.
    if (entry.gitStatus() != GitFileStatus::clean && entry.gitStatus() != GitFileStatus::ignored) {
        row.badges.push_back({TreskTableRow::Badge::Kind::git, QString::fromStdString(rawValue(entry.gitStatus())),
                              gitStatusColor(entry.gitStatus())});
    }
    return row;
}

} // namespace vexo::app
