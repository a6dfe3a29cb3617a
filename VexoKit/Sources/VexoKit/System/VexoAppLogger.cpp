#include "VexoKit/System/VexoAppLogger.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#include <fmt/format.h>
#include <syslog.h>
#include <systemd/sd-journal.h>

#include "VexoKit/Platform/AtomicFile.h"
#include "VexoKit/Platform/DesktopLauncher.h"
#include "VexoKit/Platform/Date.h"
#include "VexoKit/Platform/Iso8601.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UnicodeCase.h"
#include "VexoKit/Platform/Utf8.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/LogRedaction.h"
#include "VexoKit/System/VexoMainThreadMark.h"

namespace {

// The suite's reverse-DNS prefix, shared with its defaults keys and notification names.
constexpr char kSuitePrefix[] = "com.vexora";
constexpr char kSystemLogCategory[] = "runtime";

std::string validUtf8(const std::string& text)
{
    return vexo::utf8::isValid(text) ? text : vexo::utf8::decodeLossy(text);
}

// Unicode lower case, independent of the process's locale.
std::string logBaseName(const std::string& appName)
{
    std::string name = vexo::unicode::lowercased(appName);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

std::string errnoText(int code) { return std::error_code(code, std::generic_category()).message(); }

// mkdir -p with owner-only folders, keeping the reason of the failure.
int makeFolders(const std::string& path)
{
    struct stat info{};
    if (stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        if (int parentError = makeFolders(path.substr(0, slash)); parentError != 0) {
            return parentError;
        }
    }
    if (mkdir(path.c_str(), 0700) == 0) {
        return 0;
    }
    const int error = errno;
    if (error == EEXIST && stat(path.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    return error;
}

bool itemExists(const std::string& path)
{
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<VexoAppLogger>> loggers;
};

Registry& registry()
{
    // Never destroyed, so code running during exit can still log.
    static Registry* shared = new Registry;
    return *shared;
}

VexoAppVersion defaultVersion() { return VexoAppVersion::current(vexo::Bundle::main(), "1.0.0", "100"); }

// Whether a line in the logger's own shape (compact, keys sorted, so "build" first) names a level below
// `minimum`, so the backwards scan can pass over it without decoding it. Only a line with no object but the
// outer one and one "level" key qualifies: there that key is the entry's own, since a text value cannot hold an
// unescaped quote. Any other line is decoded as usual.
bool levelCannotPass(std::string_view line, VexoLogLevel minimum)
{
    constexpr std::string_view shape = "{\"build\":\"";
    constexpr std::string_view key = ",\"level\":\"";
    if (!line.starts_with(shape) || line.find('{', 1) != std::string_view::npos) {
        return false;
    }
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos || line.find(key, at + 1) != std::string_view::npos) {
        return false;
    }
    const std::size_t start = at + key.size();
    const std::size_t end = line.find('"', start);
    if (end == std::string_view::npos) {
        return false;
    }
    const auto level = VexoLogLevels::fromRawValue(line.substr(start, end - start));
    return level && *level < minimum;
}

} // namespace

// MARK: - Levels

namespace VexoLogLevels {

const std::vector<VexoLogLevel>& allCases()
{
    static const std::vector<VexoLogLevel> cases = {VexoLogLevel::debug, VexoLogLevel::info, VexoLogLevel::warn,
                                                    VexoLogLevel::error};
    return cases;
}

std::string rawValue(VexoLogLevel level)
{
    switch (level) {
    case VexoLogLevel::debug: return "debug";
    case VexoLogLevel::info: return "info";
    case VexoLogLevel::warn: return "warn";
    case VexoLogLevel::error: return "error";
    }
    return "info";
}

std::optional<VexoLogLevel> fromRawValue(std::string_view raw)
{
    for (VexoLogLevel level : allCases()) {
        if (rawValue(level) == raw) {
            return level;
        }
    }
    return std::nullopt;
}

std::string label(VexoLogLevel level)
{
    std::string text = rawValue(level);
    for (char& c : text) {
        c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

} // namespace VexoLogLevels

// MARK: - Entry

std::string VexoLogEntry::jsonLine() const
{
    vexo::json::Value object = vexo::json::Value::object();
    object["build"] = validUtf8(build);
    object["category"] = validUtf8(category);
    object["id"] = validUtf8(id);
    object["level"] = VexoLogLevels::rawValue(level);
    object["message"] = validUtf8(message);
    object["timestamp"] = validUtf8(timestamp);
    object["version"] = validUtf8(version);
    const std::string compact = object.dump();
    // The suite's files write "/" as "\/"; outside strings this JSON holds no slash, so this stays valid.
    std::string line;
    line.reserve(compact.size() + 8);
    for (char c : compact) {
        if (c == '/') {
            line += '\\';
        }
        line += c;
    }
    return line;
}

std::optional<VexoLogEntry> VexoLogEntry::fromJsonLine(std::string_view line)
{
    if (!vexo::utf8::isValid(line)) {
        return std::nullopt;
    }
    const auto value = vexo::json::tryParse(line);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    try {
        const auto level = VexoLogLevels::fromRawValue(vexo::json::requireString(*value, "level"));
        if (!level) {
            return std::nullopt;
        }
        return VexoLogEntry{
            vexo::json::requireString(*value, "id"),       vexo::json::requireString(*value, "timestamp"),
            *level,
            vexo::json::requireString(*value, "category"), vexo::json::requireString(*value, "message"),
            vexo::json::requireString(*value, "version"),  vexo::json::requireString(*value, "build"),
        };
    } catch (const vexo::json::TypeError&) {
        return std::nullopt;
    }
}

// MARK: - Logger

VexoAppLogger& VexoAppLogger::shared(const std::string& appName, VersionProvider versionProvider)
{
    Registry& shared = registry();
    std::lock_guard guard(shared.mutex);
    auto it = shared.loggers.find(appName);
    if (it == shared.loggers.end()) {
        it = shared.loggers
                 .emplace(appName, std::make_unique<VexoAppLogger>(appName, std::nullopt, kDefaultMaxFileBytes,
                                                                   kDefaultMaxRotatedFiles,
                                                                   std::move(versionProvider)))
                 .first;
    }
    return *it->second;
}

VexoAppLogger::VexoAppLogger(std::string appName, std::optional<std::string> directory, std::uint64_t maxFileBytes,
                             int maxRotatedFiles, VersionProvider versionProvider, std::size_t queueCapacity)
    : appName_(std::move(appName)),
      maxFileBytes_(std::max(maxFileBytes, kMinimumMaxFileBytes)),
      maxRotatedFiles_(std::max(maxRotatedFiles, 1)),
      versionProvider_(versionProvider ? std::move(versionProvider) : VersionProvider(defaultVersion)),
      writer_(std::make_unique<Writer>(*this, queueCapacity))
{
    const std::string baseName = logBaseName(appName_);
    logDirectory_ = directory ? *directory
                              : vexo::paths::join(vexo::paths::applicationDataFolder(appName_), "logs");
    currentLogFile_ = vexo::paths::join(logDirectory_, baseName + ".log");
    systemLogIdentifier_ = std::string(kSuitePrefix) + "." + baseName;
}

std::string VexoAppLogger::redactSecrets(std::string_view text) { return vexo::logredaction::redactSecrets(text); }

std::string VexoAppLogger::rotatedFileURL(int number) const
{
    return currentLogFile_ + "." + std::to_string(number);
}

struct VexoAppLogger::Line {
    VexoLogEntry entry;
    int priority = LOG_INFO;
};

// One thread per logger, started with its first line: it writes the lines and runs the reads and removals in
// the order they were asked, so a read sees every line logged before it.
struct VexoAppLogger::Writer {
    struct Item {
        std::optional<Line> line;
        std::function<void()> job;
    };

    Writer(VexoAppLogger& logger, std::size_t lineCapacity)
        : owner(logger)
        , capacity(std::max<std::size_t>(lineCapacity, 1))
    {
    }

    ~Writer()
    {
        {
            std::lock_guard guard(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            thread.join();
        }
    }

    void push(Item item)
    {
        {
            std::lock_guard guard(mutex);
            if (item.line) {
                if (queuedLines >= capacity) {
                    // The oldest line goes; jobs are never dropped, since someone waits for them.
                    const auto oldest = std::find_if(queue.begin(), queue.end(),
                                                     [](const Item& queued) { return queued.line.has_value(); });
                    if (oldest != queue.end()) {
                        queue.erase(oldest);
                        --queuedLines;
                        ++dropped;
                    }
                }
                ++queuedLines;
            }
            queue.push_back(std::move(item));
            if (!thread.joinable()) {
                thread = std::thread([this] { work(); });
            }
        }
        wake.notify_one();
    }

    void work()
    {
        std::unique_lock lock(mutex);
        while (true) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) {
                return;
            }
            Item item = std::move(queue.front());
            queue.pop_front();
            std::uint64_t lost = 0;
            if (item.line) {
                --queuedLines;
                lost = std::exchange(dropped, 0);
            }
            lock.unlock();
            if (lost > 0) {
                owner.store(owner.droppedLinesNote(lost));
            }
            if (item.line) {
                owner.store(*item.line);
            } else if (item.job) {
                item.job();
            }
            item = Item{};
            lock.lock();
        }
    }

    VexoAppLogger& owner;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> queue;
    const std::size_t capacity;
    std::size_t queuedLines = 0;
    std::uint64_t dropped = 0;
    bool stopping = false;
    std::thread thread;
};

VexoAppLogger::Line VexoAppLogger::makeLine(VexoLogLevel level, const std::string& category,
                                            const std::string& message) const
{
    const VexoAppVersion version = versionProvider_();
    Line line;
    VexoLogEntry& entry = line.entry;
    entry.message = redactSecrets(message);
    entry.timestamp = vexo::iso8601::formatWithFractionalSeconds(vexo::Date::now());
    entry.id = vexo::uuid::make();
    entry.level = level;
    entry.category = category;
    entry.version = version.shortVersion;
    entry.build = version.buildNumber;
    line.priority = level == VexoLogLevel::debug  ? LOG_DEBUG
                    : level == VexoLogLevel::info ? LOG_INFO
                                                  : LOG_ERR;
    return line;
}

VexoAppLogger::Line VexoAppLogger::droppedLinesNote(std::uint64_t count) const
{
    return makeLine(VexoLogLevel::warn, "log",
                    fmt::format("{} log line(s) dropped: they came faster than the log could be written", count));
}

VexoAppLogger::~VexoAppLogger() = default;

VexoAppLogger::Writer& VexoAppLogger::writer() const { return *writer_; }

void VexoAppLogger::log(VexoLogLevel level, const std::string& category, const std::string& message)
{
    // The caller pays only for the entry; the journal and the file are the writer's.
    writer().push(Writer::Item{makeLine(level, category, message), {}});
}

bool VexoAppLogger::flush(std::chrono::milliseconds timeout) const
{
    auto written = std::make_shared<std::promise<void>>();
    std::future<void> done = written->get_future();
    writer().push(Writer::Item{std::nullopt, [written] { written->set_value(); }});
    if (timeout == std::chrono::milliseconds::max()) {
        done.wait();
        return true;
    }
    return done.wait_for(timeout) == std::future_status::ready;
}

void VexoAppLogger::store(const Line& line)
{
    vexo::assertNotOnMainThread("VexoAppLogger::store");
    const VexoLogEntry& entry = line.entry;
    // Which levels the journal keeps is its own configuration (MaxLevelStore); failures are ignored.
    sd_journal_send("MESSAGE=[%s] %s", validUtf8(entry.category).c_str(), entry.message.c_str(), "PRIORITY=%d",
                    line.priority, "SYSLOG_IDENTIFIER=%s", systemLogIdentifier_.c_str(), "VEXO_LOG_CATEGORY=%s",
                    kSystemLogCategory, nullptr);

    std::string bytes;
    std::string encodingFailure;
    try {
        bytes = entry.jsonLine();
        bytes += '\n';
    } catch (const std::exception& error) {
        encodingFailure = error.what();
    }

    std::lock_guard guard(lock_);
    if (const int error = makeFolders(logDirectory_); error != 0) {
        reportFailureLocked(fmt::format("could not create the folder {} ({})", logDirectory_, errnoText(error)));
        return;
    }
    rotateIfNeededLocked();
    if (!encodingFailure.empty()) {
        reportFailureLocked("could not encode the entry (" + encodingFailure + ")");
        return;
    }
    writeLocked(bytes);
}

void VexoAppLogger::rotateIfNeededLocked()
{
    struct stat info{};
    // Only a regular file is ever rotated; anything else in its place makes the write fail visibly.
    if (stat(currentLogFile_.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    if (static_cast<std::uint64_t>(info.st_size) < maxFileBytes_) {
        return;
    }
    unlink(rotatedFileURL(maxRotatedFiles_).c_str());
    for (int number = maxRotatedFiles_ - 1; number >= 1; --number) {
        const std::string from = rotatedFileURL(number);
        if (itemExists(from)) {
            rename(from.c_str(), rotatedFileURL(number + 1).c_str());
        }
    }
    rename(currentLogFile_.c_str(), rotatedFileURL(1).c_str());
}

void VexoAppLogger::writeLocked(const std::string& bytes)
{
    // O_APPEND puts every line at the true end even if another process appends too; O_NONBLOCK keeps a
    // FIFO put in the file's place from blocking the caller.
    const int fd = open(currentLogFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        reportFailureLocked(fmt::format("could not open {} ({})", currentLogFile_, errnoText(errno)));
        return;
    }
    struct stat before{};
    const bool knowsSize = fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
    const char* data = bytes.data();
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fd, data, remaining);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            // A partial line would swallow the next one when it is appended; take it back.
            if (remaining != bytes.size() && knowsSize) {
                // When this fails too, the read-back still skips the damaged line.
                [[maybe_unused]] const int ignored = ftruncate(fd, before.st_size);
            }
            close(fd);
            reportFailureLocked(fmt::format("could not write to {} ({})", currentLogFile_, errnoText(error)));
            return;
        }
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
    close(fd);
}

void VexoAppLogger::reportFailureLocked(const std::string& description)
{
    const std::string text = "[VexoAppLogger:" + appName_ + "] write failed: " + description + "\n";
    // One write call, so the line is never split by another thread's output.
    const char* data = text.data();
    std::size_t remaining = text.size();
    while (remaining > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, remaining);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        remaining -= static_cast<std::size_t>(written);
    }
}

std::vector<VexoLogEntry> VexoAppLogger::recentEntries(int limit, VexoLogLevel minimumLevel) const
{
    vexo::assertNotOnMainThread("VexoAppLogger::recentEntries");
    std::promise<std::vector<VexoLogEntry>> answer;
    std::future<std::vector<VexoLogEntry>> entries = answer.get_future();
    recentEntriesAsync(limit, minimumLevel,
                       [&answer](std::vector<VexoLogEntry> found) { answer.set_value(std::move(found)); });
    return entries.get();
}

void VexoAppLogger::recentEntriesAsync(int limit, VexoLogLevel minimumLevel,
                                       std::function<void(std::vector<VexoLogEntry>)> done) const
{
    writer().push(Writer::Item{std::nullopt,
                               [this, limit, minimumLevel, done = std::move(done)] {
                                   done(readRecentEntries(limit, minimumLevel));
                               }});
}

std::vector<VexoLogEntry> VexoAppLogger::readRecentEntries(int limit, VexoLogLevel minimumLevel) const
{
    std::vector<VexoLogEntry> result;
    if (limit < 1) {
        return result;
    }
    std::lock_guard guard(lock_);
    const auto text = vexo::atomicfile::read(currentLogFile_, std::numeric_limits<std::size_t>::max());
    if (!text) {
        return result;
    }
    const std::string_view all(*text);
    std::size_t end = all.size();
    while (end > 0 && result.size() < static_cast<std::size_t>(limit)) {
        const std::size_t newline = all.rfind('\n', end - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        const std::string_view line = all.substr(start, end - start);
        end = newline == std::string_view::npos ? 0 : newline;
        if (line.empty() || levelCannotPass(line, minimumLevel)) {
            continue;
        }
        auto entry = VexoLogEntry::fromJsonLine(line);
        if (entry && entry->level >= minimumLevel) {
            result.push_back(std::move(*entry));
        }
    }
    return result;
}

namespace {

std::string plainText(const std::vector<VexoLogEntry>& entries)
{
    std::string text;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it != entries.rbegin()) {
            text += '\n';
        }
        text += fmt::format("[{}] [{}] [v{}#{}] [{}] {}", it->timestamp, VexoLogLevels::label(it->level), it->version,
                            it->build, it->category, it->message);
    }
    return text;
}

} // namespace

std::string VexoAppLogger::exportPlainText(int limit, VexoLogLevel minimumLevel) const
{
    return plainText(recentEntries(limit, minimumLevel));
}

void VexoAppLogger::exportPlainTextAsync(int limit, VexoLogLevel minimumLevel,
                                         std::function<void(std::string)> done) const
{
    recentEntriesAsync(limit, minimumLevel,
                       [done = std::move(done)](std::vector<VexoLogEntry> entries) { done(plainText(entries)); });
}

void VexoAppLogger::clear()
{
    vexo::assertNotOnMainThread("VexoAppLogger::clear");
    std::promise<void> cleared;
    std::future<void> done = cleared.get_future();
    clearAsync([&cleared] { cleared.set_value(); });
    done.wait();
}

void VexoAppLogger::clearAsync(std::function<void()> done)
{
    writer().push(Writer::Item{std::nullopt,
                               [this, done = std::move(done)] {
                                   removeFiles();
                                   if (done) {
                                       done();
                                   }
                               }});
}

void VexoAppLogger::removeFiles()
{
    std::lock_guard guard(lock_);
    unlink(currentLogFile_.c_str());
    for (int number = 1; number <= maxRotatedFiles_; ++number) {
        unlink(rotatedFileURL(number).c_str());
    }
}

void VexoAppLogger::revealInFinder() const
{
    vexo::assertNotOnMainThread("VexoAppLogger::revealInFinder");
    revealNow();
}

void VexoAppLogger::revealInFinderAsync() const
{
    writer().push(Writer::Item{std::nullopt, [this] { revealNow(); }});
}

void VexoAppLogger::revealNow() const
{
    makeFolders(logDirectory_);
    if (itemExists(currentLogFile_)) {
        vexo::desktop::revealItems({currentLogFile_});
    } else {
        vexo::desktop::showFolders({logDirectory_});
    }
}
