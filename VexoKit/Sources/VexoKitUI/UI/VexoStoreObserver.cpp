#include "VexoKitUI/UI/VexoStoreObserver.h"

#include <QMetaObject>

VexoStoreObserver::VexoStoreObserver(std::function<void()> sync, QObject* parent)
    : QObject(parent), sync_(std::move(sync))
{
}

VexoStoreObserver::~VexoStoreObserver()
{
    for (const auto& observation : observations_) {
        observation.willChange->unsubscribe(observation.subscription);
    }
}

void VexoStoreObserver::observe(std::shared_ptr<void> store, VexoObjectWillChange& willChange)
{
    // The store announces before it stores the value: reading now would see the old one.
    const auto subscription = willChange.subscribe([this] { markDirty(); });
    observations_.push_back({std::move(store), &willChange, subscription});
}

void VexoStoreObserver::markDirty()
{
    if (dirty_.exchange(true)) {
        return;
    }
    // Dropped with this object when it goes first.
    QMetaObject::invokeMethod(this, [this] { flush(); }, Qt::QueuedConnection);
}

void VexoStoreObserver::flush()
{
    if (dirty_.exchange(false) && sync_) {
        sync_();
    }
}
