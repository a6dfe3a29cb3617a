/*
 * Runs the search commands and the single-file inspections, then prints what they found. `find`
 * and `grep` turn engine outcomes into one line per hit, followed by notices on `err` for every
 * cap or unreadable folder that cut the result short. `hash`, `xattr` and `duplicates` print one
 * inspection each. Every bool result is true only when nothing was cut short or failed, and it
 * becomes the command's exit status.
 */
#include "SearchReports.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ReportFormat.h"
#include "VexoTreskCore/Engine/ContentSearchEngine.h"
#include "VexoTreskCore/Engine/FileInspectorEngine.h"
#include "VexoTreskCore/Engine/RecursiveSearchEngine.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/System/VexoPermissionCenter.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"

namespace CLISearchReports {

using CLIReportFormat::printable;

namespace {

// realpath with a null buffer allocates its result, which the unique_ptr releases with std::free.
// Any failure, such as a missing path, gives nullopt.
std::optional<std::string> realPathOf(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::optional<std::string>(resolved.get()) : std::nullopt;
}

} // namespace

bool find(const std::string& query, const std::string& folder, const FindOptions& options, std::ostream& out,
          std::ostream& err)
{
    const std::string home = vexo::paths::homeDirectory();
    // The Full Disk Access answer, checked against the home folder, is passed into the search
    // options along with the home path itself.
    const bool fullDiskAccess = VexoPermissionCenter::isFullDiskAccessGranted(home, true);
    const RecursiveSearchOptions searchOptions(options.includeHidden, true, options.includeCaches, false, fullDiskAccess,
                                               kFindMaxResults, kFindMaxScannedEntries, kFindMaxDepth, home);
    const RecursiveSearchOutcome outcome = RecursiveSearchEngine::search({folder}, query, searchOptions);
    const std::string time = CLIReportFormat::searchTime(outcome.durationSeconds);
    // With no matches, one line reports the scanned count and time. Otherwise the match lines come
    // first and the same figures follow as a summary.
    if (outcome.matches.empty()) {
        out << "No matches for '" << printable(query) << "' in " << printable(folder) << " (" << outcome.scannedEntries << " scanned in "
            << time << ")\n";
    } else {
        for (const FileEntry& match : outcome.matches) {
            out << CLIReportFormat::kindMarker(match.isDirectory()) << ' ' << printable(match.url()) << '\n';
        }
        out << "--- " << outcome.matches.size() << " match(es) \u00B7 " << outcome.scannedEntries
            << " entries scanned in " << time << '\n';
    }
    // Each cap that stopped the search is said, so that a short list is not taken for all there is.
    if (outcome.reachedMatchLimit) {
        err << "Stopped after " << CLIReportFormat::thousands(kFindMaxResults) << " matches; the result is incomplete.\n";
    }
    if (outcome.reachedScanLimit) {
        err << "Stopped after " << CLIReportFormat::thousands(kFindMaxScannedEntries)
            << " entries; the result is incomplete.\n";
    }
    // In this search the walk's cap is the depth limit, which is why this notice speaks of levels
    // rather than entries.
    if (outcome.gaps.reachedCap) {
        err << "Folders deeper than " << kFindMaxDepth << " levels were not searched; the result is incomplete.\n";
    }
    if (outcome.gaps.unreadableFolders > 0) {
        err << CLIReportFormat::unreadableFoldersLine(outcome.gaps.unreadableFolders, outcome.gaps.firstUnreadable);
    }
    // False when either result cap was reached, as well as when the walk had gaps.
    return !outcome.reachedMatchLimit && !outcome.reachedScanLimit && outcome.gaps.isComplete();
}

bool grep(const std::string& query, const std::string& folder, bool showHidden, std::ostream& out, std::ostream& err)
{
    std::vector<std::pair<std::string, std::string>> hits;
    WalkGaps gaps;
    // stat follows links here, so a link to a regular file is searched as a file.
    const auto info = vexo::fs::stat(folder, true);
    if (info && info->isRegular()) {
        // A file named on the command line is searched itself, as grep does.
        const std::string target = realPathOf(folder).value_or(folder);
        if (auto snippet = ContentSearchEngine::findFirstMatchSnippet(target, query)) {
            hits.emplace_back(folder, std::move(*snippet));
        }
    } else {
        // Only the folder search fills `gaps`. A single-file search leaves it as
        // default-constructed.
        for (const FileEntry& hit : ContentSearchEngine::searchContents(folder, query, true, showHidden, kGrepMaxFileBytes,
                                                                        kGrepMaxResults, {}, &gaps)) {
            // A hit without a snippet still prints, with an empty text after the separator.
            hits.emplace_back(hit.url(), hit.contentMatchSnippet().value_or(""));
        }
    }
    if (hits.empty()) {
        out << "No matches for '" << printable(query) << "' in " << printable(folder) << '\n';
    }
    for (const auto& [url, snippet] : hits) {
        out << printable(url) << "  |  " << printable(snippet) << '\n';
    }
    // The cap named in the notice is the engine's limit on examined entries, not kGrepMaxResults.
    err << CLIReportFormat::walkGapLines(gaps, ContentSearchEngine::kMaxExaminedEntries);
    return gaps.isComplete();
}

void hash(const std::string& file, std::ostream& out)
{
    const FileChecksumReport report = FileInspectorEngine::computeChecksums(file);
    out << "File:    " << printable(report.url) << '\n';
    // The size is shown twice: formatted, and as an exact byte count.
    out << "Size:    " << VexoByteFormatter::format(report.byteCount) << " (" << report.byteCount << " bytes)\n";
    out << "MD5:     " << report.md5 << '\n';
    out << "SHA-1:   " << report.sha1 << '\n';
    out << "SHA-256: " << report.sha256 << '\n';
}

bool xattr(const std::string& path, bool stripQuarantine, std::ostream& out, std::ostream& err)
{
    if (stripQuarantine) {
        std::vector<std::string> failures;
        // `failures` collects the items below `path` that could not be changed. The return value
        // counts the items that were.
        const std::int64_t changed = FileInspectorEngine::stripQuarantine(path, true, failures);
        out << "Stripped user.xdg.origin.url from " << changed << " item(s).\n";
        for (const std::string& failure : failures) {
            err << "Error: " << printable(failure) << '\n';
        }
        return failures.empty();
    }
    const std::vector<ExtendedAttributeItem> attributes = FileInspectorEngine::listExtendedAttributes(path);
    // No attributes is a normal result, not an error, so this path returns true.
    if (attributes.empty()) {
        out << "No extended attributes on " << printable(path) << '\n';
        return true;
    }
    for (const ExtendedAttributeItem& attribute : attributes) {
        out << printable(attribute.name()) << " (" << attribute.byteCount() << " B): "
            << printable(attribute.previewText()) << '\n';
    }
    return true;
}

bool duplicates(const std::string& folder, std::ostream& out, std::ostream& err)
{
    WalkGaps gaps;
    const std::vector<DuplicateGroup> groups = FileInspectorEngine::findDuplicates(folder, true, 1, {}, &gaps);
    // The gap lines are built once and written after the output in both branches, so `err` notes
    // always follow the report.
    const std::string gapLines = CLIReportFormat::walkGapLines(gaps, 0);
    if (groups.empty()) {
        out << "No duplicates found in " << printable(folder) << '\n';
        err << gapLines;
        return gaps.isComplete();
    }
    for (const DuplicateGroup& group : groups) {
        // Only the first 12 characters of the hash are shown, followed by an ellipsis. The count
        // and size describe each file in the group.
        out << "SHA-256 " << group.sha256().substr(0, 12) << "\u2026 | " << group.files().size() << "x "
            << VexoByteFormatter::format(group.fileSize()) << '\n';
        for (const std::string& file : group.files()) {
            out << "  - " << printable(file) << '\n';
        }
    }
    err << gapLines;
    return gaps.isComplete();
}

} // namespace CLISearchReports
