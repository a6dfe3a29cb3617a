// The window controller's side of the preview window: the list of items and the data source over it.
#include "VexoTreskApp/Controllers/TreskStudioWindowController.h"

#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

namespace vexo::app {

void TreskStudioWindowController::showQuickLook(const QList<QUrl>& urls)
{
    if (urls.isEmpty()) {
        return;
    }
    quickLookURLs_ = urls;
    if (!quickLook_) {
        quickLook_ = new QuickLookWindow;
    }
    quickLook_->setLanguage(viewModel_.settings->language);
    if (!quickLook_->isVisible()) {
        quickLook_->setDataSource(this);
        quickLook_->showAtFirstItem();
    }
    quickLook_->reloadData();
}

int TreskStudioWindowController::numberOfPreviewItems(const QuickLookWindow& /*panel*/) const
{
    return static_cast<int>(quickLookURLs_.size());
}

std::optional<QUrl> TreskStudioWindowController::previewPanel(const QuickLookWindow& /*panel*/,
                                                              int previewItemAt) const
{
    if (previewItemAt < 0 || previewItemAt >= quickLookURLs_.size()) {
        return std::nullopt;
    }
    return quickLookURLs_.at(previewItemAt);
}

} // namespace vexo::app
