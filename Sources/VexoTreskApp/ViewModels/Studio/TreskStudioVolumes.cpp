// Ejecting a mounted volume.
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"


namespace vexo::viewmodel {

void TreskStudioViewModel::ejectVolume(const MountedVolumeInfo& volume)
{
    VEXO_ASSERT_MAIN_THREAD();
    // Unmounting waits for the volume's buffers to be written, so it runs off the main thread.
    runEngineWork(
        Lane::utility,
        [ejector = volumeEjector_, mountPath = volume.url()] {
            if (ejector) {
                VolumeDiscoveryEngine::ejectVolume(mountPath, *ejector);
            } else {
                VolumeDiscoveryEngine::ejectVolume(mountPath);
            }
        },
        [this, name = volume.name()](std::monostate) {
            showToast(text("Ejected " + name, name + " güvenle çıkarıldı"), false);
            refreshMountedVolumes();
        });
}

} // namespace vexo::viewmodel
