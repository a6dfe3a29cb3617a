// Tells when a file of a given name arrives in a folder (moved in, or closed after writing), through inotify
// on the kit's event-loop thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vexo {

class FileArrivalWatch {
public:
    // Nothing when the folder cannot be watched. `onArrival` runs on the kit's event-loop thread.
    static std::unique_ptr<FileArrivalWatch> start(const std::string& folder, const std::string& fileName,
                                                   std::function<void()> onArrival);
    ~FileArrivalWatch(); // stops; once it returns, onArrival is not called again
    FileArrivalWatch(const FileArrivalWatch&) = delete;
    FileArrivalWatch& operator=(const FileArrivalWatch&) = delete;

    struct State;

private:
    explicit FileArrivalWatch(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

} // namespace vexo
