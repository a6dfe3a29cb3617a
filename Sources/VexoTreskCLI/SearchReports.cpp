#include "SearchReports.h"

#include <vector>

#include "ReportFormat.h"
#include "VexoTreskCore/Engine/ContentSearchEngine.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace CLISearchReports {

void find(const std::string& query, const std::string& folder, const FindOptions& options, std::ostream& out)
{
    const std::string home = vexo::paths::homeDirectory();
    const bool fullDiskAccess = VexoPermissionCenter::isFullDiskAccessGranted(home, true);
    const RecursiveSearchOptions searchOptions(options.includeHidden, true, options.includeCaches, false, fullDiskAccess,
                                               kFindMaxResults, kFindMaxScannedEntries, kFindMaxDepth, home);
    const RecursiveSearchOutcome outcome = RecursiveSearchEngine::search({folder}, query, searchOptions);
    const std::string time = CLIReportFormat::searchTime(outcome.durationSeconds);
    if (outcome.matches.empty()) {
        out << "No matches for '" << query << "' in " << folder << " (" << outcome.scannedEntries << " scanned in "
            << time << ")\n";
        return;
    }
    for (const FileEntry& match : outcome.matches) {
        out << CLIReportFormat::kindMarker(match.isDirectory()) << ' ' << match.url() << '\n';
    }
    out << "--- " << outcome.matches.size() << " match(es) \u00B7 " << outcome.scannedEntries << " entries scanned in "
        << time << '\n';
}

void grep(const std::string& query, const std::string& folder, bool showHidden, std::ostream& out)
{
    const std::vector<FileEntry> hits
        = ContentSearchEngine::searchContents(folder, query, true, showHidden, kGrepMaxFileBytes, kGrepMaxResults);
    if (hits.empty()) {
        out << "No matches for '" << query << "' in " << folder << '\n';
        return;
    }
    for (const FileEntry& hit : hits) {
        out << hit.url() << "  |  " << hit.contentMatchSnippet().value_or("") << '\n';
    }
}

void hash(const std::string& file, std::ostream& out)
{
    const FileChecksumReport report = FileInspectorEngine::computeChecksums(file);
    out << "File:    " << report.url << '\n';
    out << "Size:    " << VexoByteFormatter::format(report.byteCount) << " (" << report.byteCount << " bytes)\n";
    out << "MD5:     " << report.md5 << '\n';
    out << "SHA-1:   " << report.sha1 << '\n';
    out << "SHA-256: " << report.sha256 << '\n';
}

void xattr(const std::string& path, bool stripQuarantine, std::ostream& out)
{
    if (stripQuarantine) {
        const std::int64_t changed = FileInspectorEngine::stripQuarantine(path, true);
        out << "Stripped com.apple.quarantine from " << changed << " item(s).\n";
        return;
    }
    const std::vector<ExtendedAttributeItem> attributes = FileInspectorEngine::listExtendedAttributes(path);
    if (attributes.empty()) {
        out << "No extended attributes on " << path << '\n';
        return;
    }
    for (const ExtendedAttributeItem& attribute : attributes) {
        out << attribute.name() << " (" << attribute.byteCount() << " B): " << attribute.previewText() << '\n';
    }
}

void duplicates(const std::string& folder, std::ostream& out)
{
    const std::vector<DuplicateGroup> groups = FileInspectorEngine::findDuplicates(folder, true, 1);
    if (groups.empty()) {
        out << "No duplicates found in " << folder << '\n';
        return;
    }
    for (const DuplicateGroup& group : groups) {
        out << "SHA-256 " << group.sha256().substr(0, 12) << "\u2026 | " << group.files().size() << "x "
            << VexoByteFormatter::format(group.fileSize()) << '\n';
        for (const std::string& file : group.files()) {
            out << "  - " << file << '\n';
        }
    }
}

} // namespace CLISearchReports
