// The hand-off requests of one burst (requests that come close together), folded into one: each item
// once, at most as many items as the window has panes, the rest only counted. Whatever a crowd of launches
// sends, what is kept stays this small.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "VexoTreskApp/App/SingleInstanceRequest.h"

namespace vexo::app {

class SingleInstanceBurst {
public:
    // Four panes' worth.
    static constexpr std::size_t kMaxItems = 4;

    // What to act on now.
    struct Ready {
        std::vector<std::string> urls;
        // Some request asked only for the window.
        bool reopen = false;
        // The newest activation token.
        std::string activationToken;
        bool empty() const { return urls.empty() && !reopen; }
    };

    void add(const SingleInstanceRequest& request);
    // The items not yet acted on, in the order they first came; the burst still remembers them.
    Ready takeReady();
    // Ends the burst: how many items were left out of it.
    std::size_t finish();

    std::size_t leftOut() const { return leftOut_; }

private:
    Ready ready_;
    // Every item taken in this burst, as compared.
    std::vector<std::string> keys_;
    std::size_t leftOut_ = 0;
};

} // namespace vexo::app
