// How the credits and AI views follow the kit's stores: every "will change" of a store, and every change of
// a view's own UI state, marks the view dirty, and one queued sync on the GUI thread reads the values then.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "VexoKit/Platform/VexoObservableProperty.h"

class VexoStoreObserver : public QObject {
public:
    // `sync` runs on this object's thread, at most once per turn of its event loop.
    explicit VexoStoreObserver(std::function<void()> sync, QObject* parent = nullptr);
    ~VexoStoreObserver() override;

    // Follows the store's announcements until this object is destroyed, and keeps the store alive meanwhile.
    void observe(std::shared_ptr<void> store, VexoObjectWillChange& willChange);
    // Queues one sync unless one is already queued; callable from any thread.
    void markDirty();
    // Runs a queued sync now, if any (a view about to be measured or drawn).
    void flush();
    bool isDirty() const { return dirty_.load(); }

private:
    struct Observation {
        std::shared_ptr<void> store;
        VexoObjectWillChange* willChange;
        VexoObjectWillChange::Subscription subscription;
    };

    std::function<void()> sync_;
    std::vector<Observation> observations_;
    std::atomic<bool> dirty_{false};
};
