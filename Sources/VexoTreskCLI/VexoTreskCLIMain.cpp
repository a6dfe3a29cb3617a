#include "VexoTreskCLIMain.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "FolderReports.h"
#include "ReportFormat.h"
#include "SearchReports.h"
#include "VexoTreskCore/Engine/CaseMapping.h"
#include "VexoTreskCore/Engine/FileOperationError.h"
#include "VexoKit/Platform/FileSystem.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoBinaryLocator.h"
#include "VexoKit/System/VexoProcessRunner.h"

namespace VexoTreskCLIMain {

namespace {

// `blanks` is chosen per line so that shorter forms end at column 43: "  vexotresk version" has 19
// characters plus 24 blanks. Forms longer than that get 2 or 3 blanks instead.
struct UsageLine {
    std::string_view form;
    int blanks;
    std::string_view description;
};

constexpr UsageLine kUsageLines[] = {
    {"  vexotresk open [path]", 20, "Open path in VexoTresk"},
    {"  vexotresk dual <left> <right>", 12, "Open Dual-Pane view with left & right folders"},
    {"  vexotresk diff <left> <right> [--hash]", 3, "Compare two directories (size+mtime or SHA-256)"},
    {"  vexotresk sizes [path] [-a]", 14, "Recursive getdents64/statx folder sizes"},
    {"  vexotresk space [path] [-a]", 14, "Ranked disk-usage breakdown with percentage shares"},
    {"  vexotresk props [path]", 19, "Explorer Properties (size, folder counts, chflags, POSIX)"},
    {"  vexotresk find <query> [path] [--hidden] [--deep]", 2, "Parallel BFS file/folder search (includes ~/Library)"},
    {"  vexotresk grep <query> [path]", 12, "Search text inside files (skips binaries & .git/node_modules)"},
    {"  vexotresk hash <file>", 20, "Compute MD5, SHA-1, and SHA-256 checksums"},
    {"  vexotresk xattr <path> [--strip-quarantine]", 2, "Inspect xattrs or strip user.xdg.origin.url"},
    {"  vexotresk clean-dsstore [path] [--dry-run]", 3, "Clean .DS_Store & ._* AppleDouble clutter"},
    {"  vexotresk duplicates [path]", 14, "Find byte-identical SHA-256 duplicate files"},
    {"  vexotresk ls-archive <archive>", 11, "List sanitized entries inside zip/tar/7z/rar"},
    {"  vexotresk volumes", 24, "List mounted volumes and capacity"},
    {"  vexotresk version", 24, "Print version"},
};

constexpr const char* kDualUsage = "Usage: vexotresk dual <left-dir> <right-dir>\n";
constexpr const char* kDiffUsage = "Usage: vexotresk diff <left-dir> <right-dir> [--hash]\n";
constexpr const char* kArchiveUsage = "Usage: vexotresk ls-archive <archive.zip|.tar.gz|.7z|.rar>\n";
constexpr const char* kFindUsage = "Usage: vexotresk find <query> [dir] [--hidden] [--deep]\n";
constexpr const char* kGrepUsage = "Usage: vexotresk grep <query> [dir]\n";
constexpr const char* kHashUsage = "Usage: vexotresk hash <file>\n";
constexpr const char* kXattrUsage = "Usage: vexotresk xattr <path> [--strip-quarantine]\n";

// Thrown by a command whose required argument is missing; carries the command's usage line.
struct UsageError {
    const char* line;
};

// What a command's path argument must name. A path that names nothing, or the wrong kind of item, is an
// error before any work: an empty report would read as "nothing there".
enum class PathNeed {
    anyItem,       // anything, a link included (not followed)
    folder,        // a folder, or a link to one
    folderOrFile,  // a folder or a regular file, links followed
    folderItself,  // a folder that is not a link (the walk never follows one)
};

// Links are followed only for `folder` and `folderOrFile`, so `anyItem` and `folderItself` see the
// link itself. When stat fails, the message comes from errno, for example "No such file or
// directory".
void requirePath(const std::string& path, PathNeed need)
{
    const bool follow = need == PathNeed::folder || need == PathNeed::folderOrFile;
    const auto info = vexo::fs::stat(path, follow);
    if (!info) {
        throw FileOperationError::operationFailed(path + ": " + std::generic_category().message(errno));
    }
    // A folder satisfies every need. For `folderItself`, a link to a folder is not seen as a
    // folder, because stat did not follow it.
    if (need == PathNeed::anyItem || info->isDirectory() || (need == PathNeed::folderOrFile && info->isRegular())) {
        return;
    }
    if (need == PathNeed::folderItself && info->isSymlink()) {
        throw FileOperationError::operationFailed(path + ": is a symbolic link; name the folder itself");
    }
    // Everything else is refused as "Not a directory", including a FIFO given where `folderOrFile`
    // is needed.
    throw FileOperationError::operationFailed(path + ": " + std::generic_category().message(ENOTDIR));
}

// Position 0 holds the command word. Only a reference to the vector is stored, so an Arguments
// object must not outlive the vector passed to main.
class Arguments {
public:
    explicit Arguments(const std::vector<std::string>& all) : all_(all) {}

    // Matches whole arguments at any position: "--hash" does not match "-h".
    bool has(std::string_view option) const { return std::find(all_.begin(), all_.end(), option) != all_.end(); }
    // The argument at `position` after the command word, whatever it holds.
    std::optional<std::string> at(std::size_t position) const
    {
        return position < all_.size() ? std::optional<std::string>(all_[position]) : std::nullopt;
    }
    // A missing argument means the current folder, resolved like any other path.
    std::string pathAt(std::size_t position) const { return resolvePath(at(position).value_or(".")); }
    std::string requiredAt(std::size_t position, const char* usage) const
    {
        auto value = at(position);
        if (!value) {
            throw UsageError{usage};
        }
        return *value;
    }
    // The arguments after the command word that do not begin with "-", in order.
    std::vector<std::string> nonOptions() const
    {
        std::vector<std::string> kept;
        for (std::size_t i = 1; i < all_.size(); ++i) {
            if (!all_[i].starts_with('-')) {
                kept.push_back(all_[i]);
            }
        }
        return kept;
    }

private:
    const std::vector<std::string>& all_;
};

void handOffOpen(const Arguments& args, std::ostream& out)
{
    // The path is resolved but not checked; the app receives it even if it names nothing.
    const std::string path = args.pathAt(1);
    openURL(openRequestURL(path));
    out << "Opened in VexoTresk: " << CLIReportFormat::printable(path) << '\n';
}

void handOffDual(const Arguments& args, std::ostream& out)
{
    const std::string left = resolvePath(args.requiredAt(1, kDualUsage));
    const std::string right = resolvePath(args.requiredAt(2, kDualUsage));
    openURL(dualRequestURL(left, right));
    out << "Opened Dual Pane in VexoTresk.\n";
}

bool find(const Arguments& args, std::ostream& out, std::ostream& err)
{
    const std::vector<std::string> kept = args.nonOptions();
    // The first non-option is the query, and an empty string is rejected like a missing one. A
    // folder after it is optional, and any further words are ignored.
    if (kept.empty() || kept.front().empty()) {
        throw UsageError{kFindUsage};
    }
    CLISearchReports::FindOptions options;
    // "--deep" turns on both hidden items and caches; "-a" and "--hidden" turn on only hidden
    // items.
    options.includeHidden = args.has("-a") || args.has("--hidden") || args.has("--deep");
    options.includeCaches = args.has("--deep") || args.has("--caches");
    const std::string folder = resolvePath(kept.size() > 1 ? kept[1] : ".");
    requirePath(folder, PathNeed::folder);
    return CLISearchReports::find(kept[0], folder, options, out, err);
}

// The path argument at `position` (or "."), checked to name what the command needs.
std::string checkedPathAt(const Arguments& args, std::size_t position, PathNeed need)
{
    std::string path = args.pathAt(position);
    requirePath(path, need);
    return path;
}

// Runs the command word: nothing when there is no such command, else its exit status (1 when the work
// could not be done whole; the report says what was done).
std::optional<int> runCommand(const std::string& word, const Arguments& args, std::ostream& out, std::ostream& err)
{
    // Commands that do not report completeness (open, dual, hash, ls-archive, volumes) exit with 0
    // unless they throw.
    bool complete = true;
    if (word == "find") {
        complete = find(args, out, err);
    } else if (word == "space" || word == "du") {
        complete = CLIFolderReports::space(checkedPathAt(args, 1, PathNeed::folder), args.has("-a"), out, err);
    } else if (word == "grep" || word == "search") {
        const std::string query = args.requiredAt(1, kGrepUsage);
        complete = CLISearchReports::grep(query, checkedPathAt(args, 2, PathNeed::folderOrFile), args.has("-a"), out, err);
    } else if (word == "props" || word == "info") {
        complete = CLIFolderReports::props(checkedPathAt(args, 1, PathNeed::anyItem), out, err);
    } else if (word == "open") {
        handOffOpen(args, out);
    } else if (word == "dual") {
        handOffDual(args, out);
    } else if (word == "diff") {
        const std::string left = resolvePath(args.requiredAt(1, kDiffUsage));
        const std::string right = resolvePath(args.requiredAt(2, kDiffUsage));
        requirePath(left, PathNeed::folder);
        requirePath(right, PathNeed::folder);
        complete = CLIFolderReports::diff(left, right, args.has("--hash"), out, err);
    } else if (word == "sizes") {
        // Unlike the other folder reports, `sizes` runs without a requirePath check.
        complete = CLIFolderReports::sizes(args.pathAt(1), args.has("-a"), out, err);
    } else if (word == "hash") {
        CLISearchReports::hash(resolvePath(args.requiredAt(1, kHashUsage)), out);
    } else if (word == "xattr") {
        const std::string path = resolvePath(args.requiredAt(1, kXattrUsage));
        requirePath(path, PathNeed::anyItem);
        complete = CLISearchReports::xattr(path, args.has("--strip-quarantine"), out, err);
    } else if (word == "clean-dsstore") {
        complete = CLIFolderReports::cleanJunk(checkedPathAt(args, 1, PathNeed::folderItself), args.has("--dry-run"),
                                               out, err);
    } else if (word == "duplicates") {
        complete = CLISearchReports::duplicates(checkedPathAt(args, 1, PathNeed::folder), out, err);
    } else if (word == "ls-archive") {
        CLIFolderReports::listArchive(resolvePath(args.requiredAt(1, kArchiveUsage)), out);
    } else if (word == "volumes") {
        CLIFolderReports::volumes(out);
    } else {
        return std::nullopt;
    }
    return complete ? 0 : 1;
}

std::string errorDescription(const std::exception& error)
{
    // A process error supplies its own description; every other exception goes through
    // localizedDescription.
    if (const auto* process = dynamic_cast<const VexoProcessError*>(&error)) {
        return process->description();
    }
    return localizedDescription(error);
}

} // namespace

const std::string& usageText()
{
    // The text is built once, on the first call, and the same string is returned afterwards.
    static const std::string text = [] {
        std::string result = "vexotresk \u2014 Vexora Native Pro Tresk CLI\n\nUSAGE:\n";
        for (const UsageLine& line : kUsageLines) {
            result.append(line.form).append(static_cast<std::size_t>(line.blanks), ' ');
            result.append(line.description).push_back('\n');
        }
        return result;
    }();
    return text;
}

std::string resolvePath(std::string_view path) { return vexo::standardpath::standardizedExpandingTilde(path); }

// The path goes into the `path` query value through vexo::percent::encode, with "/" as its second
// argument.
std::string openRequestURL(const std::string& path) { return "vexotresk://open?path=" + vexo::percent::encode(path, "/"); }

std::string dualRequestURL(const std::string& left, const std::string& right)
{
    return "vexotresk://dual?left=" + vexo::percent::encode(left, "/") + "&right=" + vexo::percent::encode(right, "/");
}

void openURL(const std::string& url)
{
    // The user's own PATH comes first: it names the desktop's tools as the user's shell sees them.
    const std::optional<std::string> launcher
        = VexoBinaryLocator::locate("xdg-open", vexo::Bundle::main(), VexoBinaryLocator::searchPathDirectories());
    // Without xdg-open nothing can hand the URL to the app, so this throws and main exits with 1.
    if (!launcher) {
        throw VexoProcessError::binaryNotFound("xdg-open");
    }
    const VexoProcessResult result = VexoProcessRunner::run(*launcher, {url}, std::nullopt, std::nullopt, true);
    // A nonzero exit is turned into an exception so that main prints it and exits with 1.
    if (result.exitCode != 0) {
        // xdg-open ends with 3 or 4 when no application is registered for the scheme or it failed to start.
        throw std::runtime_error("No application took the vexotresk:// URL (xdg-open exited with status "
                                 + std::to_string(result.exitCode) + ").");
    }
}

int main(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    if (arguments.empty()) {
        out << usageText();
        return 0;
    }
    // Only the command word is lowercased ("SIZES" runs `sizes`); the arguments after it keep
    // their case.
    const std::string word = CaseMapping::lowercased(arguments[0]);
    if (word == "-h" || word == "--help" || word == "help") {
        out << usageText();
        return 0;
    }
    if (word == "-v" || word == "--version" || word == "version") {
        out << kVersionLine << '\n';
        return 0;
    }
    // `args` refers to `arguments`, which stays alive until runCommand returns.
    const Arguments args(arguments);
    try {
        const auto status = runCommand(word, args, out, err);
        if (!status) {
            // The unknown word is escaped before it is echoed, and the usage follows on `out`.
            err << "Unknown subcommand: " << CLIReportFormat::printable(word) << '\n';
            out << usageText();
            return 2;
        }
        return *status;
    } catch (const UsageError& usage) {
        err << usage.line;
        return 2;
    } catch (const std::exception& error) {
        // Line breaks are kept, so an error text that spans several lines prints as several lines.
        err << "Error: " << CLIReportFormat::printable(errorDescription(error), true) << '\n';
        return 1;
    }
}

} // namespace VexoTreskCLIMain
