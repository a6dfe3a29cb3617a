// Mounted volumes as the sidebar, the This PC view and `volumes` show them, and ejecting one. The folder
// watcher and the mount-change source that belong with them are DirectoryWatcher and MountChangeMonitor.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoTreskCore/Engine/DirectoryWatcher.h"
#include "VexoTreskCore/Engine/MountChangeMonitor.h"
#include "VexoTreskCore/Engine/VolumeCapacity.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

// Unmounts and ejects a volume; the desktop's volume service in the program, a fake in tests.
class VolumeEjector {
public:
    virtual ~VolumeEjector() = default;
    // Throws the service's own error when it refuses.
    virtual void unmountAndEject(const std::string& mountPath) = 0;
};

namespace VolumeDiscoveryEngine {

// Where a list is read from besides the mount table; current() is the running system.
struct Sources {
    std::string sysfsRoot = "/sys"; // <sysfsRoot>/block/<disk>/removable, partitions in <disk>/<partition>
    std::string devRoot = "/dev";   // device nodes and their labels in <devRoot>/disk/by-label
    std::string homeDirectory;      // mounts inside it are shown
    std::string userName;           // mounts inside /run/media/<userName> are shown
    std::function<std::vector<std::optional<VolumeCapacity>>(const std::vector<VolumeCapacityReader::Request>&)>
        readCapacities; // absent: no capacities

    static Sources current();
};

// The volumes of the running system in display order. Never fails: what cannot be read falls back (name
// from the mount folder, capacities 0, format from the file-system type).
std::vector<MountedVolumeInfo> listMountedVolumes();

// The volumes of a mount table text (as /proc/self/mountinfo gives it): "/" and the mounts in or under /mnt
// and /media, inside /run/media/<user> and the home folder, and network mounts anywhere; never pseudo file
// systems, snaps, mounts inside hidden folders, mounts covered by a later mount on the same folder, or a
// second mount of a file system already listed (a bind). In display order.
std::vector<MountedVolumeInfo> listMountedVolumes(std::string_view mountInfoText, const Sources& sources);

// Stable: the root first, then internal volumes before external ones, then by name in the file browser's order
// (case ignored, digit runs by value).
void sortForDisplay(std::vector<MountedVolumeInfo>& volumes);

// The format name shown for a file-system type ("ext4" → "ext4", "vfat" → "FAT", "fuse.sshfs" → "SSHFS");
// an unknown type is shown as it is, an unknown FUSE type by its subtype.
std::string formatName(std::string_view fileSystemType);

// The desktop's volume service (GIO): ejects the volume when it can be ejected, else unmounts it.
VolumeEjector& systemEjector();

// Unmounts and ejects the volume mounted at `mountPath` through the system's service. Throws the service's
// error unchanged when it refuses (busy, not ejectable, not a volume it knows, such as the root).
void ejectVolume(const std::string& mountPath);
void ejectVolume(const std::string& mountPath, VolumeEjector& ejector);

} // namespace VolumeDiscoveryEngine
