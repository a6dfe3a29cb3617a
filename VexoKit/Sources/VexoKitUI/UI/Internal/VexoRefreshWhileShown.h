// Keeps the credits account fresh while a view is on screen: a refresh of an account older than five minutes
// starts when the view shows and is stopped when it hides or goes away.
#pragma once

#include <optional>
#include <stop_token>

#include "VexoKit/Cloud/VexoCreditsAccountStore.h"

class VexoRefreshWhileShown {
public:
    static constexpr double kMaxAgeSeconds = 300;

    VexoRefreshWhileShown() = default;
    ~VexoRefreshWhileShown()
    {
        if (source_) {
            source_->request_stop();
        }
    }
    VexoRefreshWhileShown(const VexoRefreshWhileShown&) = delete;
    VexoRefreshWhileShown& operator=(const VexoRefreshWhileShown&) = delete;

    void shown(VexoCreditsAccountStore& store)
    {
        if (source_) {
            source_->request_stop();
        }
        source_.emplace();
        store.refreshIfStale(kMaxAgeSeconds, source_->get_token());
    }
    void hidden()
    {
        if (source_) {
            source_->request_stop();
            source_.reset();
        }
    }

private:
    std::optional<std::stop_source> source_;
};
