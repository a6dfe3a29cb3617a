/*
 * Runs a folder query on the model's user-initiated lane and posts its answer to the main
 * executor. A shared int serves as the ticket. The lane job and the posted answer each hold only a
 * weak reference to it, so releasing the ticket skips the query if it has not started and drops
 * the answer if it has.
 */
#include "VexoTreskApp/Views/Pane/Address/PaneFolderQuery.h"

#include <utility>

#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

PaneFolderQueryTicket askFolderQuery(vexo::viewmodel::TreskStudioViewModel& model,
                                     std::function<std::vector<std::string>()> query,
                                     std::function<void(std::vector<std::string>)> answer)
{
    // Only the int's lifetime is used here, never its value.
    auto ticket = std::make_shared<int>(0);
    std::weak_ptr<int> held = ticket;
    std::shared_ptr<VexoMainExecutor> executor = model.runtime().executor;
    model.runtime().lanes->run(vexo::viewmodel::Lane::userInitiated,
                               [executor, held, query = std::move(query),
                                answer = std::move(answer)](std::stop_token stop) mutable {
                                   // Checked before the query, so a stopped lane or a released
                                   // ticket costs no folder read.
                                   if (stop.stop_requested() || held.expired()) {
                                       return;
                                   }
                                   std::vector<std::string> result = query();
                                   executor->post([held, answer = std::move(answer),
                                                   result = std::move(result)]() mutable {
                                       // The ticket lives and dies on the main thread, as this check does.
                                       if (!held.expired()) {
                                           answer(std::move(result));
                                       }
                                   });
                               });
    return ticket;
}

} // namespace vexo::app
