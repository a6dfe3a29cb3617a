/*
 * Lists the contents of an archive by running an outside tool (unzip, GNU tar, lsar, or 7zz/7z)
 * and parsing its text output into entries. listRawEntries picks a family from the lower-cased
 * file ending and checks that the file is a regular file. It then calls one list helper, which
 * runs the tool, turns a failing exit status or an error report into a FileOperationError, and
 * hands standard output to the matching parse function. Each parser keeps only lines shaped like
 * entries and builds them through makeEntry, which cleans the name with sanitizeInnerPath and
 * settles the folder, link and size flags. listAllEntries then drops entries with no clean path,
 * and zip's "__MACOSX/" entries, keeping path, folder flag and size.
 */
#include "VexoTreskCore/Engine/ArchiveListing.h"

#include <cerrno>
#include <charconv>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "VexoKit/Localization/VexoLanguagePreference.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/ArchiveToolRunner.h"
#include "VexoTreskCore/Engine/FileOperationError.h"

namespace ArchiveFormats {

std::string rawValue(ArchiveFormat format)
{
    // Each enumerator has its own case; the return after the switch is reached only by a value
    // outside the three enumerators, which then reads as "zip".
    switch (format) {
    case ArchiveFormat::zip: return "zip";
    case ArchiveFormat::tarGz: return "tar.gz";
    case ArchiveFormat::sevenZip: return "7z";
    }
    return "zip";
}

std::optional<ArchiveFormat> fromRawValue(std::string_view text)
{
    // A linear search comparing raw values exactly, so "ZIP" or "tgz" give nothing.
    for (const ArchiveFormat format : allCases) {
        if (rawValue(format) == text) {
            return format;
        }
    }
    return std::nullopt;
}

} // namespace ArchiveFormats

namespace ArchiveVirtualFS {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at '\n' only, so a "\r" from CRLF output stays at the end of its line. With keepEmpty,
// "a\n\nb\n" gives "a", "", "b"; without it, only "a" and "b".
std::vector<std::string_view> lines(std::string_view text, bool keepEmpty)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    // "<=" lets the loop take the piece after a final line feed, which is empty; the check after
    // the loop drops that piece again when empty lines are kept.
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (keepEmpty || !line.empty()) {
            result.push_back(line);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    if (keepEmpty && !result.empty() && result.back().empty() && !text.empty() && text.back() == '\n') {
        result.pop_back(); // the final line feed ends the last line, it starts none
    }
    return result;
}

// Fields split at runs of blanks; the last field is the rest of the line after the single blank that
// ended the one before it, so names keep their inner (and extra leading) spaces.
std::vector<std::string_view> splitFields(std::string_view line, std::size_t maxFields)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size() && isBlank(line[i])) {
        ++i;
    }
    while (i < line.size()) {
        // The last allowed field takes the rest of the line verbatim. With maxFields 3, "a  b   c
        // d" gives "a", "b" and "  c d": the blanks after "b" past the first are not skipped.
        if (fields.size() + 1 == maxFields) {
            fields.push_back(line.substr(i));
            break;
        }
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) {
            ++end;
        }
        fields.push_back(line.substr(i, end - i));
        if (end >= line.size()) {
            break;
        }
        i = end + 1; // the blank that ended this field
        if (fields.size() + 1 < maxFields) {
            while (i < line.size() && isBlank(line[i])) {
                ++i;
            }
        }
    }
    return fields;
}

// Returns 0 for empty text, text with any non-digit after the number, or a value that overflows
// int64, so a malformed size never stops a listing.
std::int64_t parseSize(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return 0;
    }
    return value;
}

std::string trimmed(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && isSpace(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// A trailing "/" marks a folder even when the tool's type letter did not. Being a folder cancels
// the link flag and forces the size to 0.
ArchiveListedEntry makeEntry(std::string rawName, bool isDirectory, bool isSymlink, std::int64_t size)
{
    const bool folder = isDirectory || endsWith(rawName, "/");
    ArchiveListedEntry entry;
    // sanitizeInnerPath must read rawName before the move on the next line takes it.
    entry.path = sanitizeInnerPath(rawName);
    entry.rawName = std::move(rawName);
    entry.isDirectory = folder;
    entry.isSymlink = isSymlink && !folder;
    entry.sizeBytes = folder ? 0 : size;
    return entry;
}

// "123 files, 456 bytes uncompressed, ..." or, for one entry, "1 file, ...".
bool isZipSummaryLine(std::string_view line)
{
    // Counts the leading digits; "1 file, 5 bytes uncompressed, 3 bytes compressed: 40.0%"
    // matches, while a name line that starts with a permission letter never does.
    std::size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    const std::string_view rest = line.substr(i);
    return (startsWith(rest, " file, ") || startsWith(rest, " files, ")) && rest.find(" uncompressed, ") != std::string_view::npos;
}

// Undoes GNU tar's "escape" quoting style.
std::string unescapeTarName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end of the text is copied as it is.
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case '\\': out += '\\'; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        case '?': out += '?'; break;
        default:
            // An octal escape needs exactly three octal digits: "\101" gives (1<<6)|(0<<3)|1 = 65,
            // the byte 'A'. Any other escape keeps both the backslash and the letter, so "\x"
            // stays "\x".
            if (next >= '0' && next <= '7' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7' &&
                text[i + 2] >= '0' && text[i + 2] <= '7') {
                out += static_cast<char>(((next - '0') << 6) | ((text[i + 1] - '0') << 3) | (text[i + 2] - '0'));
                i += 2;
            } else {
                out += '\\';
                out += next;
            }
        }
    }
    return out;
}

// The tool's own words: what it wrote to standard error, else what it wrote to standard output (unzip and
// 7-Zip tell a damaged archive there), else the fixed text.
FileOperationError toolFailure(const VexoProcessResult& result, const char* fallback)
{
    // Whitespace-only standard error counts as empty; a non-empty standard error is passed on
    // untrimmed.
    std::string text = result.stderrString();
    if (trimmed(text).empty()) {
        text = trimmed(result.stdoutString());
    }
    return FileOperationError::operationFailed(text.empty() ? std::string(fallback) : text);
}

// 7-Zip names a damaged or unreadable archive in its listing output ("ERROR: …", "Errors: 1").
bool reportsErrors(std::string_view output)
{
    // Lines are trimmed first, so indented error lines are caught as well.
    for (const std::string_view line : lines(output, false)) {
        const std::string text = trimmed(line);
        if (startsWith(text, "ERROR:") || startsWith(text, "Errors:") || startsWith(text, "Open ERROR:")) {
            return true;
        }
    }
    return false;
}

FileOperationError unsupportedArchive()
{
    return FileOperationError::operationFailed(vexoText("Unsupported archive or required tool (7zz/lsar) not installed.",
                                                       "Desteklenmeyen arşiv veya gerekli araç (7zz/lsar) kurulu değil.",
                                                       VexoLanguages::current()));
}

// A listing that ends in an error is no listing, even with entries printed before the error: the archive
// is damaged or cut short, and taking part of it for the whole would hide that.
std::vector<ArchiveListedEntry> listZip(const std::string& archive)
{
    const ToolArchivePath path(archive, ToolArchivePath::Tool::unzip);
    const auto result = runArchiveTool(toolPath("unzip"), {"-Z", "-T", "-l", path.argument()});
    // unzip: 1 is a warning (an empty archive, extra bytes before it) after which the listing is whole.
    if (result.exitCode > 1 || (result.exitCode != 0 && result.stdoutData.empty())) {
        throw toolFailure(result, "Failed to read zip archive.");
    }
    return parseZipInfoListing(result.stdoutData);
}

std::vector<ArchiveListedEntry> listTar(const std::string& archive)
{
    // Escape quoting gives names that unescapeTarName can undo, numeric owners keep the owner
    // column one field wide so the six-field split holds, and --force-local keeps a name holding
    // ":" from being read as a remote host.
    const auto result = runArchiveTool(toolPath("tar"), {"--quoting-style=escape", "--numeric-owner", "--force-local",
                                                         "-tvf", toolPathArgument(archive)});
    // Unlike the unzip and 7-Zip helpers, any non-zero exit counts as a failure here.
    if (result.exitCode != 0) {
        throw toolFailure(result, "Failed to read tar archive.");
    }
    return parseTarListing(result.stdoutData);
}

std::vector<ArchiveListedEntry> list7z(const std::string& archive, const std::string& executable)
{
    // "-slt" gives the key = value blocks parse7zTechnicalListing reads, and "--" ends the
    // switches so a name starting with "-" is taken as the archive.
    const auto result = runArchiveTool(executable, {"l", "-slt", "-spd", "--", toolPathArgument(archive)});
    // 7-Zip: 1 is a warning after which the listing is whole; 2 and above are errors.
    if (result.exitCode > 1 || (result.exitCode != 0 && result.stdoutData.empty()) || reportsErrors(result.stdoutData)) {
        throw toolFailure(result, "7zz list failed.");
    }
    return parse7zTechnicalListing(result.stdoutData);
}

std::vector<ArchiveListedEntry> listLsar(const std::string& archive, const std::string& executable)
{
    const auto result = runArchiveTool(executable, {"--", toolPathArgument(archive)});
    if (result.exitCode != 0) {
        throw toolFailure(result, "lsar failed.");
    }
    return parseLsarListing(result.stdoutData);
}

std::optional<std::string> sevenZipTool()
{
    // "7zz" is preferred, then "7z"; both are searched only in the fixed tool folders.
    if (auto tool = findExecutable("7zz")) {
        return tool;
    }
    return findExecutable("7z");
}

} // namespace

std::optional<std::string> findExecutable(const std::string& name, const std::vector<std::string>& directories)
{
    // A name holding "/" is refused, so only bare names are joined to the folders; the first
    // folder holding an executable file of that name wins.
    if (name.empty() || name.find('/') != std::string::npos) {
        return std::nullopt;
    }
    for (const std::string& directory : directories) {
        const std::string candidate = directory + "/" + name;
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::string> findExecutable(const std::string& name)
{
    // Copies the fixed folder list into the vector the other overload takes.
    return findExecutable(name, std::vector<std::string>(std::begin(kToolDirectories), std::end(kToolDirectories)));
}

std::optional<std::string> sanitizeInnerPath(std::string_view path)
{
    // Backslashes become separators first, so a name like "a\..\b" is split and checked per
    // component too.
    std::string text(path);
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    std::string_view view = text;
    // Repeated "./" prefixes go first, then leading slashes: "././/x/" becomes "/x/", then "x/",
    // then "x" after the trailing slash is removed.
    while (startsWith(view, "./")) {
        view.remove_prefix(2);
    }
    while (startsWith(view, "/")) {
        view.remove_prefix(1);
    }
    if (endsWith(view, "/")) {
        view.remove_suffix(1);
    }
    if (view.empty()) {
        return std::nullopt;
    }
    std::string joined;
    std::size_t start = 0;
    while (start <= view.size()) {
        std::size_t end = view.find('/', start);
        if (end == std::string_view::npos) {
            end = view.size();
        }
        const std::string_view component = view.substr(start, end - start);
        // Empty components from "a//b" are skipped, giving "a/b"; a "." or ".." component rejects
        // the whole path rather than being resolved, so "a/../b" gives nothing.
        if (!component.empty()) {
            if (component == "." || component == ".." || component.find('\0') != std::string_view::npos) {
                return std::nullopt;
            }
            if (!joined.empty()) {
                joined += '/';
            }
            joined += component;
        }
        start = end + 1;
    }
    if (joined.empty()) {
        return std::nullopt;
    }
    return joined;
}

std::optional<ArchiveFamily> familyForFileName(std::string_view fileName)
{
    // Only ASCII letters are lowered, so "BACKUP.TAR.GZ" still matches ".tar.gz"; ".tar.gz" is
    // listed because it does not end in ".tar".
    const std::string name = vexo::pathtext::asciiLowercased(fileName);
    if (endsWith(name, ".zip")) {
        return ArchiveFamily::zip;
    }
    for (const char* ending : {".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz"}) {
        if (endsWith(name, ending)) {
            return ArchiveFamily::tar;
        }
    }
    if (endsWith(name, ".7z")) {
        return ArchiveFamily::sevenZip;
    }
    if (endsWith(name, ".rar")) {
        return ArchiveFamily::rar;
    }
    return std::nullopt;
}

namespace {

// The tools print "cannot find or open" on standard output and would be parsed as an empty archive, and a
// FIFO would block them: only an existing regular file is handed to a tool.
void requireReadableArchive(const std::string& archiveURL)
{
    // stat follows links, so a link to a regular file is accepted, and the errno of a failed stat
    // names the cause in the message.
    struct stat status {};
    if (::stat(archiveURL.c_str(), &status) != 0) {
        throw FileOperationError::operationFailed(archiveURL + ": " + std::generic_category().message(errno));
    }
    if (S_ISDIR(status.st_mode)) {
        throw FileOperationError::operationFailed(archiveURL + ": " + std::generic_category().message(EISDIR));
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileOperationError::operationFailed(archiveURL + ": Not a regular file");
    }
}

} // namespace

std::vector<ArchiveListedEntry> listRawEntries(const std::string& archiveURL)
{
    // The tools run to completion before the call returns, so this must stay off the main thread.
    vexo::assertNotOnMainThread("ArchiveVirtualFS::listRawEntries");
    const auto family = familyForFileName(vexo::pathtext::lastPathComponent(archiveURL));
    // The file is checked only for a known ending; an unknown ending falls through to
    // unsupportedArchive without touching the file.
    if (family) {
        requireReadableArchive(archiveURL);
    }
    if (family == ArchiveFamily::zip) {
        return listZip(archiveURL);
    }
    if (family == ArchiveFamily::tar) {
        return listTar(archiveURL);
    }
    if (family == ArchiveFamily::rar) {
        // Debian's 7-Zip carries no RAR codec, so the unar suite reads RAR first.
        if (auto lsar = findExecutable("lsar")) {
            return listLsar(archiveURL, *lsar);
        }
    }
    // A rar file reaches this point only when lsar was not found, and is then read with 7-Zip.
    if (family == ArchiveFamily::sevenZip || family == ArchiveFamily::rar) {
        if (auto tool = sevenZipTool()) {
            return list7z(archiveURL, *tool);
        }
    }
    // Reached for unknown endings, and for 7z or rar files when none of their tools is installed.
    throw unsupportedArchive();
}

std::vector<ArchiveEntryMetadata> listAllEntries(const std::string& archiveURL)
{
    vexo::assertNotOnMainThread("ArchiveVirtualFS::listAllEntries");
    // The family is worked out again here only to apply the zip-only "__MACOSX/" filter to raw
    // names.
    const bool isZip = familyForFileName(vexo::pathtext::lastPathComponent(archiveURL)) == ArchiveFamily::zip;
    std::vector<ArchiveEntryMetadata> entries;
    for (const ArchiveListedEntry& listed : listRawEntries(archiveURL)) {
        // Entries whose name failed sanitizeInnerPath have no path and are dropped here.
        if (!listed.path || (isZip && startsWith(listed.rawName, "__MACOSX/"))) {
            continue;
        }
        entries.push_back(ArchiveEntryMetadata{*listed.path, listed.isDirectory, listed.sizeBytes});
    }
    return entries;
}

std::vector<ArchiveListedEntry> parseZipInfoListing(std::string_view output)
{
    std::vector<ArchiveListedEntry> entries;
    for (const std::string_view line : lines(output, false)) {
        // Header and summary lines are skipped before splitting, as they could otherwise reach
        // nine fields.
        if (startsWith(line, "Archive:") || startsWith(line, "Zip file size:") || isZipSummaryLine(line)) {
            continue;
        }
        // With -T the date and time form one field, so a line has mode, version, system, size,
        // type, compressed size, method, timestamp and then the name, which keeps its spaces.
        const auto fields = splitFields(line, 9);
        if (fields.size() != 9) {
            continue;
        }
        const std::string_view permissions = fields[0];
        // unzip's complaints about a damaged archive also come in long lines: an entry has a mode and a size.
        const bool looksLikeEntry = permissions.size() >= 7 && std::string_view("-dlbcpsh?").find(permissions[0]) != std::string_view::npos &&
                                    !fields[3].empty() && fields[3].find_first_not_of("0123456789") == std::string_view::npos;
        if (!looksLikeEntry) {
            continue;
        }
        entries.push_back(makeEntry(std::string(fields[8]), startsWith(permissions, "d"), startsWith(permissions, "l"),
                                    parseSize(fields[3])));
    }
    return entries;
}

std::vector<ArchiveListedEntry> parseTarListing(std::string_view output)
{
    std::vector<ArchiveListedEntry> entries;
    for (const std::string_view line : lines(output, false)) {
        // GNU tar gives mode, owner/group, size, date, time and then the name with any link
        // target, so the size is field 2.
        const auto fields = splitFields(line, 6);
        if (fields.size() < 6) {
            continue;
        }
        const std::string_view permissions = fields[0];
        std::string_view name = fields[5];
        // Links carry their target after the name; tar's quoting leaves the separators themselves alone.
        const std::string_view marker = startsWith(permissions, "l") ? " -> " : startsWith(permissions, "h") ? " link to " : "";
        if (!marker.empty()) {
            if (const auto at = name.find(marker); at != std::string_view::npos) {
                name = name.substr(0, at);
            }
        }
        // Escapes are undone only after cutting at the marker, so an escaped name cannot fake a
        // separator.
        entries.push_back(makeEntry(unescapeTarName(name), startsWith(permissions, "d"), startsWith(permissions, "l"),
                                    parseSize(fields[2])));
    }
    return entries;
}

std::vector<ArchiveListedEntry> parse7zTechnicalListing(std::string_view output)
{
    std::vector<ArchiveListedEntry> entries;
    // Everything before the "----------" line describes the archive itself; after it, each entry
    // is a run of key lines ended by a blank line.
    bool inEntries = false;
    // A plain text and a flag rather than an optional text: GCC 12 takes the optional's storage for
    // uninitialised in an optimised build.
    std::string path;
    bool hasPath = false;
    std::int64_t size = 0;
    bool folder = false;
    bool symlink = false;
    const auto endRecord = [&] {
        if (hasPath) {
            entries.push_back(makeEntry(path, folder, symlink, size));
        }
        path.clear();
        hasPath = false;
        size = 0;
        folder = false;
        symlink = false;
    };
    // Empty lines are kept because a blank line is what ends each record.
    for (const std::string_view rawLine : lines(output, true)) {
        const std::string line = trimmed(rawLine);
        if (!inEntries) {
            // Lines are skipped until the separator; the separator line itself starts no record.
            inEntries = line == "----------";
            continue;
        }
        if (line.empty()) {
            endRecord();
        } else if (startsWith(line, "Path = ")) {
            path = line.substr(7);
            hasPath = true;
        } else if (startsWith(line, "Size = ")) {
            size = parseSize(std::string_view(line).substr(7));
        } else if (startsWith(line, "Folder = +")) {
            folder = true;
        } else if (startsWith(line, "Attributes = ")) {
            // 7z archives mark folders only here: Windows letters ("D" for a folder), then the Unix mode.
            const std::string value = line.substr(13);
            const std::size_t space = value.find(' ');
            const std::string letters = value.substr(0, space);
            const std::string mode = space == std::string::npos ? std::string() : trimmed(value.substr(space + 1));
            // A value like "D_ drwxr-xr-x" marks a folder both by the "D" letter and by the mode's
            // leading "d".
            folder = folder || letters.find('D') != std::string::npos || startsWith(mode, "d");
            // The link flag comes from the mode only; makeEntry drops it again when the entry is a
            // folder.
            symlink = startsWith(mode, "l");
        }
    }
    // Closes the last record, which may lack a trailing blank line; a record without a "Path = "
    // line adds nothing.
    endRecord();
    return entries;
}

std::vector<ArchiveListedEntry> parseLsarListing(std::string_view output)
{
    std::vector<ArchiveListedEntry> entries;
    const auto all = lines(output, false);
    // Starts at 1 to skip the archive's own line; each other line is one name with no size or
    // folder flag, though makeEntry still marks a name ending in "/" as a folder.
    for (std::size_t i = 1; i < all.size(); ++i) {
        entries.push_back(makeEntry(trimmed(all[i]), false, false, 0));
    }
    return entries;
}

} // namespace ArchiveVirtualFS
