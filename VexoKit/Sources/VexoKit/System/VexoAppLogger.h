// The application log: JSON lines in the application's folder, rotated by size, secrets removed, mirrored
// to the journal, and read back newest first for the diagnostics views. Lines from every thread go through
// one writer thread, so logging never waits on the disk (a toast on a hung mount must not freeze the window).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Utilities/VexoAppVersion.h"

// Ordered by severity in declaration order, so the built-in comparison is the severity order.
enum class VexoLogLevel : std::uint8_t { debug, info, warn, error };

namespace VexoLogLevels {
const std::vector<VexoLogLevel>& allCases();
// "debug", "info", "warn", "error"
std::string rawValue(VexoLogLevel level);
// Exact raw values only, letter case counting.
std::optional<VexoLogLevel> fromRawValue(std::string_view raw);
// The raw value in upper case: "DEBUG" … "ERROR".
std::string label(VexoLogLevel level);
} // namespace VexoLogLevels

// One line of the log file.
struct VexoLogEntry {
    std::string id;        // upper-case UUID made when the line was logged
    std::string timestamp; // "2026-12-13T18:23:26.123Z"
    VexoLogLevel level = VexoLogLevel::info;
    std::string category;  // as the caller gave it
    std::string message;   // after redaction
    std::string version;
    std::string build;

    // One line of JSON with sorted keys and "/" written as "\/"; no line feed.
    std::string jsonLine() const;
    // Needs all seven keys as texts and a known level; unknown keys are ignored. Nothing otherwise.
    static std::optional<VexoLogEntry> fromJsonLine(std::string_view line);

    friend bool operator==(const VexoLogEntry&, const VexoLogEntry&) = default;
};

// Thread-safe; one writer thread per logger does every access to its files, in the order asked.
class VexoAppLogger {
public:
    // Called once per logged line, from the logging thread.
    using VersionProvider = std::function<VexoAppVersion()>;

    static constexpr std::uint64_t kDefaultMaxFileBytes = 2u * 1024u * 1024u;
    static constexpr int kDefaultMaxRotatedFiles = 5;
    static constexpr std::uint64_t kMinimumMaxFileBytes = 4096;
    // Lines waiting for the writer; beyond this the oldest are dropped and one line says how many.
    static constexpr std::size_t kDefaultQueueCapacity = 4096;

    // The process-wide logger for this exact (case-sensitive) name, made on first use with the default
    // folder and limits. A provider passed once the logger exists is ignored; without one, every line
    // reads the running program's version (fallbacks "1.0.0" and "100").
    static VexoAppLogger& shared(const std::string& appName, VersionProvider versionProvider = {});

    // `directory` replaces the default <data home>/Vexora/<appName>/logs. Limits below 4096 bytes or
    // one copy are raised to those. An empty provider behaves like the default one. Touches no file.
    VexoAppLogger(std::string appName, std::optional<std::string> directory, std::uint64_t maxFileBytes,
                  int maxRotatedFiles, VersionProvider versionProvider,
                  std::size_t queueCapacity = kDefaultQueueCapacity);
    // Writes what is still queued, then stops the writer.
    ~VexoAppLogger();
    VexoAppLogger(const VexoAppLogger&) = delete;
    VexoAppLogger& operator=(const VexoAppLogger&) = delete;

    const std::string& appName() const { return appName_; }
    // Paths (the names keep the suite's spelling).
    const std::string& logDirectoryURL() const { return logDirectory_; }
    const std::string& currentLogFileURL() const { return currentLogFile_; }
    std::uint64_t maxFileBytes() const { return maxFileBytes_; }
    int maxRotatedFiles() const { return maxRotatedFiles_; }

    // Redacts and queues one line; the writer mirrors it to the journal and appends it. A failed write costs
    // the line and prints "[VexoAppLogger:<appName>] write failed: <reason>" to standard error; the caller
    // never sees it, and never waits for the disk.
    void log(VexoLogLevel level, const std::string& category, const std::string& message);
    void debug(const std::string& message, const std::string& category) { log(VexoLogLevel::debug, category, message); }
    void info(const std::string& message, const std::string& category) { log(VexoLogLevel::info, category, message); }
    void warn(const std::string& message, const std::string& category) { log(VexoLogLevel::warn, category, message); }
    void error(const std::string& message, const std::string& category) { log(VexoLogLevel::error, category, message); }

    // Waits until every line logged before the call is written, or `timeout` passed; whether all were.
    bool flush(std::chrono::milliseconds timeout = std::chrono::milliseconds::max()) const;

    // Up to `limit` entries at or above the level from the current file, newest first, after every line
    // logged before the call. Lines that are not valid entries (including lines that are not valid UTF-8)
    // are skipped. A limit below 1 gives none. Waits for the disk: never on the main thread.
    std::vector<VexoLogEntry> recentEntries(int limit, VexoLogLevel minimumLevel) const;
    // The same entries oldest first, one per line, no line feed after the last:
    // "[<timestamp>] [INFO] [v<version>#<build>] [<category>] <message>"
    std::string exportPlainText(int limit, VexoLogLevel minimumLevel) const;
    // Removes the current file and every older copy, after the lines logged before; errors are ignored.
    void clear();
    // Shows the log file (or its folder when there is none yet) in the desktop's file manager.
    void revealInFinder() const;

    // The same, done by the writer after the lines logged before; `done` runs on the writer thread (a
    // window hands it back to its own thread).
    void recentEntriesAsync(int limit, VexoLogLevel minimumLevel,
                            std::function<void(std::vector<VexoLogEntry>)> done) const;
    void exportPlainTextAsync(int limit, VexoLogLevel minimumLevel, std::function<void(std::string)> done) const;
    void clearAsync(std::function<void()> done);
    void revealInFinderAsync() const;

    static std::string redactSecrets(std::string_view text);

private:
    struct Writer;
    struct Line;

    // <file name>.<number>, 1 being the most recent older copy.
    std::string rotatedFileURL(int number) const;
    Line makeLine(VexoLogLevel level, const std::string& category, const std::string& message) const;
    Line droppedLinesNote(std::uint64_t count) const;
    // Run by the writer thread only.
    void store(const Line& line);
    void writeLocked(const std::string& bytes);
    void rotateIfNeededLocked();
    void reportFailureLocked(const std::string& description);
    std::vector<VexoLogEntry> readRecentEntries(int limit, VexoLogLevel minimumLevel) const;
    void removeFiles();
    void revealNow() const;
    Writer& writer() const;

    std::string appName_;
    std::string logDirectory_;
    std::string currentLogFile_;
    std::uint64_t maxFileBytes_;
    int maxRotatedFiles_;
    std::string systemLogIdentifier_;
    VersionProvider versionProvider_;
    mutable std::mutex lock_;
    std::unique_ptr<Writer> writer_;
};
