// The private folder where the running instance keeps its lock and its socket: under $XDG_RUNTIME_DIR, else
// under the user's own cache folder, where no other user can make it first. It is used only when it is a
// real folder of this user that no one else may enter, since whoever could place a socket there could take
// the requests.
#pragma once

#include <optional>
#include <string>

namespace vexo::app {

class SingleInstanceFolder {
public:
    static constexpr const char* kName = "com.vexora.vexotresk";

    // "$XDG_RUNTIME_DIR/com.vexora.vexotresk" when the variable holds an absolute path, else
    // "<cache folder>/com.vexora.vexotresk-<host name>" (a home folder shared between machines holds one
    // instance per machine).
    static std::string defaultPath();

    // Makes the folder (0700) when it is missing and checks it; the text of the refusal otherwise.
    static std::optional<SingleInstanceFolder> prepare(const std::string& path, std::string& refusal);

    const std::string& path() const { return path_; }
    std::string socketPath() const { return path_ + "/socket"; }
    std::string lockPath() const { return path_ + "/lock"; }
    // Held by the instance from its start until its event loop runs: a launch that finds it held waits.
    std::string startingLockPath() const { return path_ + "/starting"; }

private:
    explicit SingleInstanceFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// The exclusive lock of the running instance; held until destroyed (or the process ends).
class SingleInstanceLock {
public:
    // Tries once, without waiting. Nothing when another process holds the lock (errno says otherwise).
    static std::optional<SingleInstanceLock> tryAcquire(const SingleInstanceFolder& folder);
    static std::optional<SingleInstanceLock> tryAcquire(const std::string& lockPath);
    // Whether another process holds the lock at the path now.
    static bool isHeld(const std::string& lockPath);

    SingleInstanceLock(SingleInstanceLock&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    SingleInstanceLock& operator=(SingleInstanceLock&&) = delete;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();
    // Lets the next launch become the instance now, while this process still ends.
    void release();

private:
    explicit SingleInstanceLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

} // namespace vexo::app
