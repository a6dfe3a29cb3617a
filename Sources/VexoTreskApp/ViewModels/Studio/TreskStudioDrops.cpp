// Files dropped on the window: gathered from the drop's items, then copied or moved into a folder through
// the conflict gate, or put on the shelf.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoTreskApp/ViewModels/Studio/DroppedURLCollector.h"

namespace vexo::viewmodel {

bool TreskStudioViewModel::collectDroppedFileURLs(const DropItemProviders& providers,
                                                  std::function<void(std::vector<std::string>)> completion)
{
    VEXO_ASSERT_MAIN_THREAD();
    return vexo::viewmodel::collectDroppedFileURLs(providers, runtime_.executor, std::move(completion));
}

bool TreskStudioViewModel::handleDroppedFileProviders(const DropItemProviders& providers, const std::string& directory,
                                                      bool copyInsteadOfMove)
{
    VEXO_ASSERT_MAIN_THREAD();
    return collectDroppedFileURLs(
        providers, [this, alive = lifetime_.weak(), directory, copyInsteadOfMove](std::vector<std::string> urls) {
            if (alive.expired() || urls.empty()) {
                return;
            }
            // The modifier is read now, once the loads have finished, not when the items were dropped.
            const bool copy = copyInsteadOfMove || runtime_.ports.keyboard->isCopyModifierDown();
            // Not translated, like every job title.
            const std::string title = fmt::format("{} {} → {}", copy ? "Copy" : "Move", urls.size(),
                                                  vexo::pathtext::lastPathComponent(directory));
            requestTransfer(copy ? TransferJobKind::copy : TransferJobKind::move, title, urls, directory);
        });
}

bool TreskStudioViewModel::handleDroppedProvidersToShelf(const DropItemProviders& providers)
{
    VEXO_ASSERT_MAIN_THREAD();
    return collectDroppedFileURLs(providers, [this, alive = lifetime_.weak()](std::vector<std::string> urls) {
        if (alive.expired() || urls.empty()) {
            return;
        }
        addURLsToShelf(urls);
    });
}

} // namespace vexo::viewmodel
