// The details table as a drag source and drop target: rows leave as file URLs, and file URLs dropped on
// the table are copied or moved into the folder row under them or the pane's folder through the model's
// transfer gate. Ctrl, read from the application when asked, makes it a copy.
#include "VexoTreskApp/Views/ItemViews/DetailsTable/VirtualizedFileListCoordinator.h"

#include <QMimeData>

#include <fmt/format.h>

#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/PercentCodec.h"
#include "VexoTreskApp/Helpers/FileDropTarget.h"
#include "VexoTreskApp/ViewModels/Pane/TreskPaneState.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/ItemViews/ItemViewParts.h"

namespace vexo::app {

namespace {

using DropOperation = InteractiveTreskTableView::DropOperation;

bool isCopyModifierDown(const vexo::viewmodel::TreskStudioViewModel& studio)
{
    const auto& keyboard = studio.runtime().ports.keyboard;
    return keyboard && keyboard->isCopyModifierDown();
}

} // namespace

void VirtualizedFileListView::Coordinator::installDragAndDrop(InteractiveTreskTableView& table)
{
    table.onDragData = [coordinator = QPointer<Coordinator>(this)](const std::vector<int>& rows) -> QMimeData* {
        return coordinator ? coordinator->dragData(rows) : nullptr;
    };
    table.onValidateDrop = [coordinator = QPointer<Coordinator>(this)](const QMimeData& data, DropProposal& proposal) {
        return coordinator ? coordinator->validateDrop(data, proposal) : Qt::IgnoreAction;
    };
    table.onAcceptDrop = [coordinator = QPointer<Coordinator>(this)](const QMimeData& data,
                                                                     const DropProposal& proposal) {
        return coordinator && coordinator->acceptDrop(data, proposal);
    };
}

std::optional<std::string> VirtualizedFileListView::Coordinator::pasteboardURLForRow(int row) const
{
    const auto& visible = parent_.pane().visibleEntries();
    if (row < 0 || static_cast<std::size_t>(row) >= visible.size()) {
        return std::nullopt;
    }
    const FileEntry& entry = visible[static_cast<std::size_t>(row)];
    if (entry.isVirtualArchiveEntry()) {
        return std::nullopt;
    }
    // From the path's bytes: a name that is not UTF-8 leaves exactly as it lies on disk.
    return "file://" + vexo::percent::encode(entry.url(), "/");
}

QMimeData* VirtualizedFileListView::Coordinator::dragData(const std::vector<int>& rows) const
{
    QByteArray list;
    for (const int row : rows) {
        if (const std::optional<std::string> url = pasteboardURLForRow(row)) {
            list.append(url->data(), static_cast<qsizetype>(url->size()));
            list.append("\r\n", 2);
        }
    }
    if (list.isEmpty()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(itemviews::fileURLListType(), list);
    return data;
}

Qt::DropAction VirtualizedFileListView::Coordinator::validateDrop(const QMimeData&, DropProposal& proposal) const
{
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    // This PC, a smart group and the inside of an archive take no files.
    if (!pane.currentLocalDirectory()) {
        return Qt::IgnoreAction;
    }
    const auto& visible = pane.visibleEntries();
    if (proposal.operation == DropOperation::on && proposal.row >= 0
        && static_cast<std::size_t>(proposal.row) < visible.size()
        && !visible[static_cast<std::size_t>(proposal.row)].isDirectory()) {
        proposal = DropProposal{-1, DropOperation::on};
    }
    return isCopyModifierDown(parent_.viewModel()) ? Qt::CopyAction : Qt::MoveAction;
}

bool VirtualizedFileListView::Coordinator::acceptDrop(const QMimeData& data, const DropProposal& proposal)
{
    vexo::viewmodel::TreskStudioViewModel& studio = parent_.viewModel();
    vexo::viewmodel::TreskPaneState& pane = parent_.pane();
    const std::optional<std::string> folder = pane.currentLocalDirectory();
    if (!folder) {
        return false;
    }
    std::vector<std::string> sources = FileDropTarget::filePaths(data);
    if (sources.empty()) {
        return false;
    }
    std::string destination = *folder;
    const auto& visible = pane.visibleEntries();
    if (proposal.operation == DropOperation::on && proposal.row >= 0
        && static_cast<std::size_t>(proposal.row) < visible.size()) {
        const FileEntry& entry = visible[static_cast<std::size_t>(proposal.row)];
        if (entry.isDirectory()) {
            destination = entry.url();
        }
    }
    const bool isCopy = isCopyModifierDown(studio);
    // Job titles are the same in every language.
    const std::string title = fmt::format("{} {} → {}", isCopy ? "Copy" : "Move", sources.size(),
                                          vexo::pathtext::lastPathComponent(destination));
    studio.requestTransfer(isCopy ? TransferJobKind::copy : TransferJobKind::move, title, sources, destination);
    return true;
}

} // namespace vexo::app
