// Gathers the file URLs of one drop from loads that answer on any thread, and hands them to the main thread
// once the last load has answered.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Ports/DropItemProvider.h"

namespace vexo::viewmodel {

// The local path a loaded item names: a "file:" URL (empty host or "localhost") with an absolute path,
// trailing separators dropped. Nothing for any other URL, a relative or empty path, a malformed escape or an
// escaped NUL byte.
std::optional<std::string> droppedFilePath(const DropItemProvider::LoadedItem& item);

// The paths of one drop and the loads still outstanding, both under one lock: the loads answer on threads
// of their own, possibly several at once.
class LockedDroppedURLCollector {
public:
    using Completion = std::function<void(std::vector<std::string>)>;

    LockedDroppedURLCollector(std::shared_ptr<VexoMainExecutor> executor, Completion completion);
    LockedDroppedURLCollector(const LockedDroppedURLCollector&) = delete;
    LockedDroppedURLCollector& operator=(const LockedDroppedURLCollector&) = delete;

    // One more answer to wait for.
    void enter();
    void append(std::string path);
    // One answer fewer; the last posts the completion to the executor with the paths in arrival order.
    void leave();

private:
    std::shared_ptr<VexoMainExecutor> executor_;
    std::mutex mutex_;
    std::vector<std::string> urls_;
    std::size_t outstanding_ = 0;
    Completion completion_;
};

// Loads the file URL of every provider that offers one. False when none does: nothing is loaded and the
// completion is never called. Otherwise true at once, and the completion runs exactly once on the executor
// after the last load answered, with the local paths in the order their loads answered (possibly none).
// A load whose callback is dropped without being called counts as an answer with nothing.
bool collectDroppedFileURLs(const DropItemProviders& providers, std::shared_ptr<VexoMainExecutor> executor,
                            LockedDroppedURLCollector::Completion completion);

} // namespace vexo::viewmodel
