// Drop items for tests: each keeps the load's callback so the test decides when, from which thread and with
// what it answers.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "VexoTreskApp/ViewModels/Ports/DropItemProvider.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace vexo::viewmodel::test {

class FakeDropItem : public DropItemProvider {
public:
    FakeDropItem(bool conforms, LoadedItem answer)
        : conforms_(conforms)
        , answer_(std::move(answer))
    {
    }

    // An item that offers the file URL of `path`, as a URL's data or as its text.
    static std::shared_ptr<FakeDropItem> file(const std::string& path, bool asData = true)
    {
        return std::make_shared<FakeDropItem>(
            true, LoadedItem{asData ? LoadedItem::Form::urlData : LoadedItem::Form::urlText, FileURL::toString(path)});
    }
    // An item that says it offers a file URL and then answers with `answer`.
    static std::shared_ptr<FakeDropItem> answering(LoadedItem answer)
    {
        return std::make_shared<FakeDropItem>(true, std::move(answer));
    }
    // Plain text, an image, a web page: no file URL at all.
    static std::shared_ptr<FakeDropItem> withoutFileURL()
    {
        return std::make_shared<FakeDropItem>(false, LoadedItem{LoadedItem::Form::urlText, "file:///etc/passwd"});
    }

    bool conformsToFileURL() const override { return conforms_; }
    void loadFileURL(LoadCallback callback) override
    {
        const std::lock_guard guard(mutex_);
        callback_ = std::move(callback);
        ++loads_;
    }

    int loads() const
    {
        const std::lock_guard guard(mutex_);
        return loads_;
    }
    // Answers on the calling thread.
    void answer()
    {
        LoadCallback callback = take();
        if (callback) {
            callback(answer_);
        }
    }
    // Answers on a thread of its own, as a platform's loader does, and waits for it.
    void answerFromThread()
    {
        std::thread([this] { answer(); }).join();
    }
    // Lets go of the callback without calling it.
    void forget() { take(); }

private:
    LoadCallback take()
    {
        const std::lock_guard guard(mutex_);
        return std::exchange(callback_, nullptr);
    }

    bool conforms_;
    LoadedItem answer_;
    mutable std::mutex mutex_;
    LoadCallback callback_;
    int loads_ = 0;
};

} // namespace vexo::viewmodel::test
