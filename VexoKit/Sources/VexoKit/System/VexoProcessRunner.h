// Runs external programs without a shell: bounded output capture, live output, cancellation.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"

struct VexoProcessResult {
    std::int32_t exitCode = 0;
    std::string stdoutData; // captured standard output (the last 32768 bytes unless full capture was asked)
    std::string stderrData; // captured standard error (always at most the last 32768 bytes)

    // UTF-8 text of the bytes, invalid sequences replaced by U+FFFD.
    std::string stdoutString() const;
    std::string stderrString() const;
};

class VexoProcessError : public std::runtime_error {
public:
    enum class Kind { binaryNotFound, nonZeroExit, cancelled };

    static VexoProcessError binaryNotFound(const std::string& name);
    static VexoProcessError nonZeroExit(std::int32_t code, const std::string& stderrText);
    static VexoProcessError cancelled();

    Kind kind() const { return kind_; }
    const std::string& name() const { return text_; }
    const std::string& stderrText() const { return text_; }
    std::int32_t code() const { return code_; }

    // The description in the given language; what() holds the English one.
    std::string description(VexoLanguage language) const;
    std::string description() const; // in the current language

private:
    VexoProcessError(Kind kind, std::string text, std::int32_t code);
    Kind kind_;
    std::string text_;
    std::int32_t code_;
};

class VexoChildProcess;

// A cancellation token shared between a caller, the runner and whoever cancels. Once cancelled it stays
// cancelled. Cancelling asks the attached child's process group to terminate; the runner escalates to a
// kill when the group has not ended after the grace period.
class VexoProcessCancellation {
public:
    bool isCancelled() const;
    void cancel();
    // Remembers the running child (without keeping it alive); terminates it at once when already cancelled.
    void attach(const std::shared_ptr<VexoChildProcess>& process);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::weak_ptr<VexoChildProcess> process_;
};

namespace VexoProcessRunner {

inline constexpr std::size_t kTailLimit = 32768;
// How long a cancelled child's process group gets to end after SIGTERM before it is killed.
inline constexpr std::chrono::milliseconds kTerminationGrace{2000};

// Environment changes: a value replaces or adds the variable, an absent value removes it.
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
using OutputCallback = std::function<void(const std::string&)>;

// Runs `executable` with `arguments` (argv[0] is the executable's path), stdin on /dev/null, in its own
// process group. Blocks until the child has exited and its output is drained. A non-zero exit is a
// result, not an error. Throws std::system_error when the program cannot be started and
// VexoProcessError::cancelled when the token is (or becomes) cancelled. With full capture, standard output
// past `fullStdoutLimit` bytes is read and dropped, so a chatty child neither blocks nor exhausts memory.
VexoProcessResult run(const std::string& executable, const std::vector<std::string>& arguments,
                      const std::optional<std::string>& workingDirectory = std::nullopt,
                      const std::optional<EnvironmentChanges>& environment = std::nullopt,
                      bool captureFullStdout = false,
                      const std::shared_ptr<VexoProcessCancellation>& cancellation = nullptr,
                      const OutputCallback& onOutput = nullptr,
                      std::size_t fullStdoutLimit = std::numeric_limits<std::size_t>::max());

// Standard output that a head capture keeps.
inline constexpr std::size_t kHeadCaptureLimit = 65536;

// run() with a head capture, for commands whose output has no known end: the first kHeadCaptureLimit bytes
// of standard output are kept and the rest is read and dropped as it arrives, so a child that writes
// without pause (`yes`) neither blocks on a full pipe nor grows memory. Standard error keeps its last
// kTailLimit bytes. Cancellation and errors as for run().
VexoProcessResult runCapturingHead(const std::string& executable, const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& workingDirectory = std::nullopt,
                                   const std::optional<EnvironmentChanges>& environment = std::nullopt,
                                   const std::shared_ptr<VexoProcessCancellation>& cancellation = nullptr);

} // namespace VexoProcessRunner
