/*
 * Turns the kernel's mount table into the list of volumes a user sees, and ejects them.
 * listMountedVolumes parses the mount info text and filters it with shownEntries, which drops
 * pseudo file systems, snaps, hidden and covered mounts and folds several mounts of one device
 * into one. It then asks the injected Sources for all capacities in one batch. Each volume is
 * named from udev labels under devRoot and classed as internal or removable from sysfs under
 * sysfsRoot. The result is sorted with the root first, then internal volumes, then by collated
 * name.
 */
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pwd.h>
#include <unistd.h>
#include <unordered_map>

#include "VexoKit/Platform/MountEject.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/System/VexoMainThreadMark.h"
#include "VexoTreskCore/Engine/MountTable.h"
#include "VexoTreskCore/Engine/StandardCollation.h"

namespace VolumeDiscoveryEngine {

namespace {

namespace stdfs = std::filesystem;

// The name of the root volume when its device carries no label.
constexpr const char* kRootFallbackName = "File System";

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Kernel interfaces, automount triggers and the like: nothing a user keeps files on.
bool isPseudoFileSystem(std::string_view type)
{
    return isOneOf(type, {"proc", "sysfs", "devtmpfs", "devpts", "securityfs", "cgroup", "cgroup2", "pstore", "bpf",
                          "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "binfmt_misc", "autofs",
                          "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs", "nfsd", "fuse.gvfsd-fuse", "fuse.portal",
                          "fuse.doc"});
}

bool isNetworkFileSystem(std::string_view type)
{
    return isOneOf(type, {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "davfs",
                          "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2", "fuse.curlftpfs"});
}

// A network server that has gone away, or a stuck FUSE daemon, can hold statvfs forever.
bool mayBlock(std::string_view type)
{
    // Plain "fuse", "fuseblk" and every "fuse." subtype count, so "fuse.sshfs" is both a network
    // and a blocking type; the flag goes with each capacity request.
    return isNetworkFileSystem(type) || type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
}

bool isSnap(const MountTable::Entry& entry)
{
    // A squashfs counts as a snap when its source file ends in ".snap" or it is mounted inside
    // /snap; any other squashfs is judged like other mounts.
    return entry.fileSystemType == "squashfs"
           && (entry.source.ends_with(".snap") || vexo::standardpath::isInside(entry.mountPoint, "/snap"));
}

bool hasHiddenComponent(std::string_view path)
{
    // Any component starting with a dot hides the mount, e.g. "/home/u/.cache/img"; "/" is handled
    // before this test.
    return path.find("/.") != std::string_view::npos;
}

bool isInShownPlace(const std::string& mountPoint, const Sources& sources)
{
    using vexo::standardpath::isInside;
    using vexo::standardpath::isSameOrInside;
    // The folders themselves count as well as anything below them.
    if (isSameOrInside(mountPoint, "/mnt") || isSameOrInside(mountPoint, "/media")) {
        return true;
    }
    if (!sources.userName.empty() && isInside(mountPoint, "/run/media/" + sources.userName)) {
        return true;
    }
    // Only mounts strictly inside the home folder count; an empty home or one at "/" is refused so
    // that it cannot make every mount shown.
    const std::string home = vexo::standardpath::standardized(sources.homeDirectory);
    return !sources.homeDirectory.empty() && home != "/" && isInside(mountPoint, home);
}

bool isShown(const MountTable::Entry& entry, const Sources& sources)
{
    // The root is always shown, even when its type would otherwise exclude it.
    if (entry.mountPoint == "/") {
        return true;
    }
    if (isPseudoFileSystem(entry.fileSystemType) || isSnap(entry) || hasHiddenComponent(entry.mountPoint)) {
        return false;
    }
    // Network file systems are shown wherever they are mounted; local ones only in the shown
    // places.
    return isNetworkFileSystem(entry.fileSystemType) || isInShownPlace(entry.mountPoint, sources);
}

// The entries that become volumes, in the table's order: covered mounts and second mounts of one file system
// (binds) left out; of several mounts of one file system, the one of its whole tree is kept.
std::vector<MountTable::Entry> shownEntries(std::vector<MountTable::Entry> entries, const Sources& sources)
{
    // A later mount on the same folder covers earlier ones. For example, entries 2 and 5 both on
    // /mnt/x leave lastOnFolder["/mnt/x"] == 5, so entry 2 is skipped below.
    std::unordered_map<std::string, std::size_t> lastOnFolder;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        lastOnFolder[entries[index].mountPoint] = index;
    }
    std::vector<std::size_t> candidates;
    std::unordered_map<std::string, std::size_t> chosenForDevice; // device → position in candidates
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        if (lastOnFolder[entry.mountPoint] != index || !isShown(entry, sources)) {
            continue;
        }
        // The first shown mount of a device takes a slot, keeping table order; later mounts of
        // that device can only replace the entry in it.
        const auto [found, inserted] = chosenForDevice.try_emplace(entry.deviceNumber(), candidates.size());
        if (inserted) {
            candidates.push_back(index);
        } else if (entry.mountPoint == "/" || (entries[candidates[found->second]].root != "/" && entry.root == "/")) {
            candidates[found->second] = index;
        }
    }
    std::vector<MountTable::Entry> shown;
    shown.reserve(candidates.size());
    for (const std::size_t index : candidates) {
        // Each index appears once in candidates, so moving out of the by-value copy never empties
        // an entry still needed.
        shown.push_back(std::move(entries[index]));
    }
    return shown;
}

std::string resolvedPath(const std::string& path)
{
    std::error_code error;
    auto canonical = stdfs::canonical(path, error);
    // canonical fails on a missing path or a broken link; the lexical form is then used, so both
    // sides of a label lookup still meet.
    return error ? vexo::standardpath::standardized(path) : canonical.string();
}

// The device node a source names, inside `devRoot`, with links resolved; nothing for a source that is no
// device ("tmpfs", "//server/share").
std::optional<std::string> devicePath(const std::string& source, const std::string& devRoot)
{
    if (!source.starts_with("/dev/")) {
        return std::nullopt;
    }
    // Drops the "/dev/" prefix so the node is looked up under devRoot, e.g. "/dev/sda1" with
    // devRoot "/tmp/d" becomes "/tmp/d/sda1" before links are resolved.
    return resolvedPath(vexo::paths::join(devRoot, source.substr(5)));
}

// udev writes unsafe bytes of a label as "\xHH" ("My\x20Disk").
std::string decodeUdevName(std::string_view name)
{
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string result;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Requires a backslash, "x" and two hex digits, with i + 3 inside the name. In
        // "My\x20Disk" the escape at i == 2 gives 0x20, a space, and i moves to 5, so the loop
        // resumes at 'D'. A malformed escape such as "\xZ1" is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && hexValue(name[i + 2]) >= 0
            && hexValue(name[i + 3]) >= 0) {
            result.push_back(static_cast<char>(hexValue(name[i + 2]) * 16 + hexValue(name[i + 3])));
            i += 3;
            continue;
        }
        result.push_back(name[i]);
    }
    return result;
}

// Device node → label.
std::map<std::string, std::string> readLabels(const std::string& devRoot)
{
    std::map<std::string, std::string> labels;
    std::error_code error;
    // A missing by-label folder gives an empty map; a failure midway stops iteration and keeps
    // what was read.
    for (stdfs::directory_iterator it(vexo::paths::join(devRoot, "disk/by-label"), error), end; !error && it != end;
         it.increment(error)) {
        const std::string label = decodeUdevName(it->path().filename().string());
        if (!label.empty()) {
            // Keyed by the resolved node so it matches devicePath's result; when two labels
            // resolve to one node, emplace keeps whichever the directory listed first.
            labels.emplace(resolvedPath(it->path().string()), label);
        }
    }
    return labels;
}

std::optional<std::string> readFirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    // A missing or empty file gives nothing.
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

struct BlockDeviceFlags {
    bool removable = false;
    bool onUsb = false;
};

// The flags of the disk that holds the device: the device itself when it is a disk, else the disk that has
// it as a partition.
std::optional<BlockDeviceFlags> blockDeviceFlags(const std::string& sysfsRoot, const std::string& deviceName)
{
    const std::string blockFolder = vexo::paths::join(sysfsRoot, "block");
    std::optional<std::string> disk;
    std::error_code error;
    // Whole disks sit directly under block/ (e.g. "sda"); a partition appears only as a subfolder
    // of its disk ("sda/sda1"), so each disk's folder is searched for it.
    if (stdfs::is_directory(vexo::paths::join(blockFolder, deviceName), error)) {
        disk = deviceName;
    } else {
        for (stdfs::directory_iterator it(blockFolder, error), end; !error && it != end; it.increment(error)) {
            std::error_code ignored;
            if (stdfs::is_directory(it->path() / deviceName, ignored)) {
                disk = it->path().filename().string();
                break;
            }
        }
    }
    if (!disk) {
        return std::nullopt;
    }
    const std::string diskFolder = vexo::paths::join(blockFolder, *disk);
    const auto removable = readFirstLine(vexo::paths::join(diskFolder, "removable"));
    // Without a readable flag no flags are returned, and the caller falls back on whether the
    // mount is the root.
    if (!removable) {
        return std::nullopt;
    }
    BlockDeviceFlags flags;
    flags.removable = removable->starts_with("1");
    // A USB disk reports itself as fixed (removable 0), yet it is as external as a stick.
    const auto link = stdfs::read_symlink(diskFolder, error);
    flags.onUsb = !error && link.string().find("/usb") != std::string::npos;
    return flags;
}

// A negative count from the capacity reader is shown as 0 bytes.
std::int64_t nonNegative(std::int64_t value) { return value < 0 ? 0 : value; }

} // namespace

Sources Sources::current()
{
    Sources sources;
    sources.homeDirectory = vexo::paths::homeDirectory();
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it has no size to suggest; 16384 bytes is used then.
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 16384));
    passwd record {};
    passwd* found = nullptr;
    // getpwuid_r can return 0 yet find no entry; only then, or on an error, is the USER variable
    // consulted.
    if (::getpwuid_r(::geteuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        sources.userName = found->pw_name;
    } else if (const char* user = std::getenv("USER"); user != nullptr) {
        sources.userName = user;
    }
    // Tests replace this function or leave it empty; the listing copes with either.
    sources.readCapacities = [](const std::vector<VolumeCapacityReader::Request>& requests) {
        return VolumeCapacityReader::readAll(requests);
    };
    return sources;
}

std::vector<MountedVolumeInfo> listMountedVolumes()
{
    // The live read does file I/O and reads capacities, which may include network and FUSE mounts
    // that mayBlock flags.
    vexo::assertNotOnMainThread("VolumeDiscoveryEngine::listMountedVolumes");
    return listMountedVolumes(MountTable::readMountInfo(), Sources::current());
}

std::vector<MountedVolumeInfo> listMountedVolumes(std::string_view mountInfoText, const Sources& sources)
{
    const auto entries = shownEntries(MountTable::parse(mountInfoText), sources);

    std::vector<VolumeCapacityReader::Request> requests;
    requests.reserve(entries.size());
    for (const auto& entry : entries) {
        requests.push_back({entry.mountPoint, mayBlock(entry.fileSystemType)});
    }
    // With no reader the list is empty. The resize pads a short reply with nothing, or trims a
    // long one, so capacities[index] lines up with entries[index].
    auto capacities = sources.readCapacities ? sources.readCapacities(requests)
                                             : std::vector<std::optional<VolumeCapacity>>{};
    capacities.resize(entries.size());

    // Read lazily, so a table with no /dev sources never scans by-label.
    std::optional<std::map<std::string, std::string>> labels; // read once, when a device asks
    std::vector<MountedVolumeInfo> volumes;
    volumes.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        const bool isRoot = entry.mountPoint == "/";
        const auto device = devicePath(entry.source, sources.devRoot);

        std::optional<std::string> label;
        std::optional<BlockDeviceFlags> flags;
        if (device) {
            if (!labels) {
                labels = readLabels(sources.devRoot);
            }
            if (auto it = labels->find(*device); it != labels->end()) {
                label = it->second;
            }
            // Looked up by the resolved node's last component, e.g. "sda1" or "dm-0".
            flags = blockDeviceFlags(sources.sysfsRoot, vexo::pathtext::lastPathComponent(*device));
        }
        // Label first, then "File System" for the root, then the mount point's last component,
        // e.g. "/media/u/USB" gives "USB".
        std::string name = label    ? *label
                           : isRoot ? std::string(kRootFallbackName)
                                    : vexo::pathtext::lastPathComponent(entry.mountPoint);

        const auto& capacity = capacities[index];
        const std::int64_t total = capacity ? nonNegative(capacity->totalBytes) : 0;
        const std::int64_t available = capacity ? nonNegative(capacity->availableBytes) : 0;
        // A USB disk reporting removable 0 ends up neither internal nor removable. Without sysfs
        // flags only the root is internal, and every other volume is removable.
        const bool isInternal = flags ? !flags->removable && !flags->onUsb : isRoot;
        const bool isRemovable = flags ? flags->removable : !isInternal;
        // The capacity reader's answer, when present, is preferred over the mount options.
        const bool isReadOnly = capacity ? capacity->isReadOnly : entry.isReadOnly();

        volumes.emplace_back(vexo::standardpath::standardized(entry.mountPoint), std::move(name), isRemovable,
                             isInternal, isReadOnly, formatName(entry.fileSystemType), total, available);
    }
    sortForDisplay(volumes);
    return volumes;
}

void sortForDisplay(std::vector<MountedVolumeInfo>& volumes)
{
    // A stable sort keeps table order among volumes whose names collate equal.
    std::stable_sort(volumes.begin(), volumes.end(), [](const MountedVolumeInfo& a, const MountedVolumeInfo& b) {
        const bool aIsRoot = a.id() == "/";
        const bool bIsRoot = b.id() == "/";
        if (aIsRoot || bIsRoot) {
            // True only when a alone is the root, so two roots compare equal.
            return aIsRoot && !bIsRoot;
        }
        if (a.isInternal() != b.isInternal()) {
            return a.isInternal();
        }
        return StandardCollation::compare(a.name(), b.name()) < 0;
    });
}

std::string formatName(std::string_view fileSystemType)
{
    static const std::unordered_map<std::string_view, std::string_view> names = {
        {"ext2", "ext2"},
        {"ext3", "ext3"},
        {"ext4", "ext4"},
        {"btrfs", "Btrfs"},
        {"xfs", "XFS"},
        {"f2fs", "F2FS"},
        {"zfs", "ZFS"},
        {"jfs", "JFS"},
        {"reiserfs", "ReiserFS"},
        {"bcachefs", "bcachefs"},
        {"vfat", "FAT"},
        {"msdos", "FAT"},
        {"exfat", "exFAT"},
        {"ntfs", "NTFS"},
        {"ntfs3", "NTFS"},
        {"fuseblk", "FUSE"},
        {"hfsplus", "Mac OS Extended"},
        {"hfs", "Mac OS Standard"},
        {"apfs", "APFS"},
        {"iso9660", "ISO 9660"},
        {"udf", "UDF"},
        {"squashfs", "SquashFS"},
        {"erofs", "EROFS"},
        {"overlay", "OverlayFS"},
        {"tmpfs", "tmpfs"},
        {"ramfs", "ramfs"},
        {"nfs", "NFS"},
        {"nfs4", "NFS"},
        {"cifs", "SMB"},
        {"smb3", "SMB"},
        {"smbfs", "SMB"},
        {"fuse.sshfs", "SSHFS"},
        {"9p", "9P"},
        {"virtiofs", "virtiofs"},
        {"davfs", "WebDAV"},
        {"fuse.davfs2", "WebDAV"},
        {"ceph", "Ceph"},
        {"glusterfs", "GlusterFS"},
        {"fuse.glusterfs", "GlusterFS"},
        {"afs", "AFS"},
    };
    if (const auto it = names.find(fileSystemType); it != names.end()) {
        return std::string(it->second);
    }
    // The size check keeps a bare "fuse." from becoming an empty name; other FUSE subtypes show
    // without the prefix, e.g. "fuse.foo" as "foo".
    if (fileSystemType.starts_with("fuse.") && fileSystemType.size() > 5) {
        return std::string(fileSystemType.substr(5));
    }
    return std::string(fileSystemType);
}

VolumeEjector& systemEjector()
{
    class GioEjector final : public VolumeEjector {
    public:
        void unmountAndEject(const std::string& mountPath) override { vexo::mounts::unmountAndEject(mountPath); }
    };
    // One ejector, created on first use and shared by every call through systemEjector.
    static GioEjector ejector;
    return ejector;
}

void ejectVolume(const std::string& mountPath) { ejectVolume(mountPath, systemEjector()); }

void ejectVolume(const std::string& mountPath, VolumeEjector& ejector)
{
    vexo::assertNotOnMainThread("VolumeDiscoveryEngine::ejectVolume");
    // The path is standardized the same way as the mount points that listMountedVolumes reports.
    ejector.unmountAndEject(vexo::standardpath::standardized(mountPath));
}

} // namespace VolumeDiscoveryEngine
