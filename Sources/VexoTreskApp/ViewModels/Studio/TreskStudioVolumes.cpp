// Ejecting a mounted volume.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"

#include <exception>

#include "VexoTreskCore/Engine/FileOperationError.h"

namespace vexo::viewmodel {

void TreskStudioViewModel::ejectVolume(const MountedVolumeInfo& volume)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Unmounting waits for the volume's buffers to be written, so it runs off the main thread.
    runDetachedTask(
        lifetime_, *runtime_.lanes, Lane::utility, runtime_.executor,
        [ejector = volumeEjector_, mountPath = volume.url()](std::stop_token) -> std::optional<std::string> {
            try {
                if (ejector) {
                    VolumeDiscoveryEngine::ejectVolume(mountPath, *ejector);
                } else {
                    VolumeDiscoveryEngine::ejectVolume(mountPath);
                }
                return std::nullopt;
            } catch (const std::exception& error) {
                return localizedDescription(error);
            }
        },
        [this, name = volume.name()](std::optional<std::string> failure) {
            if (failure) {
                showToast(*failure, true);
                return;
            }
            showToast(text("Ejected " + name, name + " güvenle çıkarıldı"), false);
            refreshMountedVolumes();
        });
}

} // namespace vexo::viewmodel
