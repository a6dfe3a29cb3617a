// Folder reads the address bar asks for (a crumb's subfolders, the path completions) run on the model's
// user-initiated lane, so a huge folder or a hung mount never stalls the window; the answer comes back on
// the main thread and is dropped when its asker has let go of the ticket meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexo::viewmodel {
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

// Held by whoever waits for an answer; releasing it drops the answer.
using PaneFolderQueryTicket = std::shared_ptr<int>;

PaneFolderQueryTicket askFolderQuery(vexo::viewmodel::TreskStudioViewModel& model,
                                     std::function<std::vector<std::string>()> query,
                                     std::function<void(std::vector<std::string>)> answer);

} // namespace vexo::app
