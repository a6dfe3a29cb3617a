#include "VexoTreskApp/ViewModels/Studio/DroppedURLCollector.h"

#include <atomic>
#include <utility>

#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::viewmodel {

namespace {

// One load's place in the count: it leaves once, when the load answers or, unanswered, when the provider
// lets go of the callback, so a provider that forgets to answer cannot hold the drop open for ever.
class LoadTicket {
public:
    explicit LoadTicket(std::shared_ptr<LockedDroppedURLCollector> collector)
        : collector_(std::move(collector))
    {
        collector_->enter();
    }
    ~LoadTicket() { answer(std::nullopt); }
    LoadTicket(const LoadTicket&) = delete;
    LoadTicket& operator=(const LoadTicket&) = delete;

    void answer(std::optional<std::string> path)
    {
        if (answered_.exchange(true)) {
            return;
        }
        if (path) {
            collector_->append(std::move(*path));
        }
        collector_->leave();
    }

private:
    std::shared_ptr<LockedDroppedURLCollector> collector_;
    std::atomic<bool> answered_{false};
};

} // namespace

std::optional<std::string> droppedFilePath(const DropItemProvider::LoadedItem& item)
{
    if (item.form == DropItemProvider::LoadedItem::Form::nothing) {
        return std::nullopt;
    }
    // Both forms are URL text here: the data representation of a URL is its text's bytes.
    std::optional<std::string> path = FileURL::fromString(item.bytes);
    // A relative path would be taken from whatever the current folder is; a NUL would cut the path short.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return FileURL::path(*path);
}

LockedDroppedURLCollector::LockedDroppedURLCollector(std::shared_ptr<VexoMainExecutor> executor, Completion completion)
    : executor_(std::move(executor))
    , completion_(std::move(completion))
{
}

void LockedDroppedURLCollector::enter()
{
    const std::lock_guard guard(mutex_);
    ++outstanding_;
}

void LockedDroppedURLCollector::append(std::string path)
{
    const std::lock_guard guard(mutex_);
    urls_.push_back(std::move(path));
}

void LockedDroppedURLCollector::leave()
{
    std::vector<std::string> collected;
    Completion completion;
    {
        const std::lock_guard guard(mutex_);
        if (outstanding_ == 0 || --outstanding_ != 0) {
            return;
        }
        collected = urls_;
        completion = std::move(completion_);
    }
    // Always posted, never called here: the completion must not run inside a load's callback or the drop.
    executor_->post([completion = std::move(completion), collected = std::move(collected)]() mutable {
        if (completion) {
            completion(std::move(collected));
        }
    });
}

bool collectDroppedFileURLs(const DropItemProviders& providers, std::shared_ptr<VexoMainExecutor> executor,
                            LockedDroppedURLCollector::Completion completion)
{
    DropItemProviders kept;
    for (const auto& provider : providers) {
        if (provider && provider->conformsToFileURL()) {
            kept.push_back(provider);
        }
    }
    if (kept.empty()) {
        return false;
    }
    auto collector = std::make_shared<LockedDroppedURLCollector>(std::move(executor), std::move(completion));
    // Held until every load has started, so loads that answer at once cannot finish the drop early.
    collector->enter();
    for (const auto& provider : kept) {
        provider->loadFileURL([ticket = std::make_shared<LoadTicket>(collector)](DropItemProvider::LoadedItem item) {
            ticket->answer(droppedFilePath(item));
        });
    }
    collector->leave();
    return true;
}

} // namespace vexo::viewmodel
