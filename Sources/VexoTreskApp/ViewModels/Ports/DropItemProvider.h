// One item of a drop as the shell hands it to the model: whether it carries a file URL, and a load of that
// URL that may answer later and on any thread (a drop from a sandboxed program arrives through a portal).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexo::viewmodel {

class DropItemProvider {
public:
    // What one load gives.
    struct LoadedItem {
        enum class Form {
            nothing, // the load failed or found no URL
            urlData, // the bytes of a URL's data representation
            urlText, // a URL as text
        };
        Form form = Form::nothing;
        std::string bytes;
    };
    using LoadCallback = std::function<void(LoadedItem)>;

    virtual ~DropItemProvider() = default;

    // Whether the item offers a file URL at all; asked on the main thread when the drop arrives.
    virtual bool conformsToFileURL() const = 0;
    // Calls `callback` exactly once, on any thread, possibly before returning.
    virtual void loadFileURL(LoadCallback callback) = 0;
};

using DropItemProviders = std::vector<std::shared_ptr<DropItemProvider>>;

} // namespace vexo::viewmodel
