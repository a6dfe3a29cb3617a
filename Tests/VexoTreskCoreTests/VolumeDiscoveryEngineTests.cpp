/*
 * Tests how the volume engine turns mount-table text in mountinfo format, plus sysfs and /dev
 * trees, into a list of volumes. It also covers sorting for display, display names for file system
 * types, capacity reads under a timeout, and ejecting. The table tests build fake sysfs and /dev
 * trees in a TestDir and answer capacity requests from a map, recording which ones were allowed to
 * block. The later tests act on the running system by mounting real tmpfs or loop devices, and
 * they skip when permissions or tools are missing. The eject tests use a fake ejector that records
 * paths and can throw a chosen error.
 */
#include "VexoTreskCore/Engine/VolumeAndWatcherEngine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport/TestDir.h"
#include "VexoKit/Platform/MountEject.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/System/VexoProcessRunner.h"
#include "VexoTreskCore/Engine/MountTable.h"

namespace {

using namespace std::chrono_literals;

// One expected volume, with fields in the order the MountedVolumeInfo constructor takes them.
struct Expected {
    const char* url;
    const char* name;
    bool isRemovable;
    bool isInternal;
    bool isReadOnly;
    const char* formatName;
    std::int64_t totalBytes;
    std::int64_t availableBytes;
};

void expectVolumes(const std::vector<MountedVolumeInfo>& volumes, const std::vector<Expected>& expected)
{
    // ASSERT stops here on a count mismatch, so the loop below never indexes past the end of
    // either vector.
    ASSERT_EQ(volumes.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto& e = expected[index];
        const auto& v = volumes[index];
        // Each volume is compared whole; every field is printed on failure, so the differing one
        // can be seen.
        EXPECT_EQ(v, MountedVolumeInfo(e.url, e.name, e.isRemovable, e.isInternal, e.isReadOnly, e.formatName,
                                       e.totalBytes, e.availableBytes))
            << "#" << index << " " << v.url() << " name " << v.name() << " removable " << v.isRemovable()
            << " internal " << v.isInternal() << " ro " << v.isReadOnly() << " " << v.formatName() << " "
            << v.totalBytes() << "/" << v.availableBytes();
    }
}

// A small machine: a system disk, an NVMe disk with two partitions (one behind a device-mapper link), a USB
// stick, a USB hard disk and a disk sysfs does not know.
class VolumeDiscoveryEngineTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each sysfs disk folder holds a removable flag and one subfolder per partition; this is
        // how a partition is traced back to its disk.
        dir.makeFile("sys/block/vda/removable", "0\n");
        dir.makeFolder("sys/block/vda/vda2");
        dir.makeFile("sys/block/sdb/removable", "1\n");
        dir.makeFolder("sys/block/sdb/sdb1");
        // sdc reports removable 0, yet its real path lies under a usb bus folder and is reached
        // only through the symlink below. Its partition comes out neither removable nor internal.
        dir.makeFile("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdc/removable", "0\n");
        dir.makeFolder("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdc/sdc1");
        dir.makeSymlink("sys/block/sdc", "../devices/pci0000:00/0000:00:14.0/usb2/2-1/host6/block/sdc");
        dir.makeFile("sys/block/nvme0n1/removable", "0\n");
        dir.makeFolder("sys/block/nvme0n1/nvme0n1p3");
        dir.makeFolder("sys/block/nvme0n1/nvme0n1p4");

        // sdd1 has a device node but no sysfs disk, so its volume comes out removable and not
        // internal. sdd2 has neither.
        for (const char* node : {"vda2", "sdb1", "sdc1", "sdd1", "nvme0n1p3", "nvme0n1p4"}) {
            dir.makeFile(std::string("dev/") + node);
        }
        // The device-mapper link points at nvme0n1p4, so /dev/mapper/data resolves to an internal
        // NVMe partition.
        dir.makeSymlink("dev/mapper/data", "../nvme0n1p4");
        // The link name holds a literal backslash escape, and the engine decodes it to a space in
        // the volume name.
        dir.makeSymlink("dev/disk/by-label/Debian\\x20Root", "../../vda2");
        dir.makeSymlink("dev/disk/by-label/BACKUP", "../../sdc1");

        sources.sysfsRoot = dir / "sys";
        sources.devRoot = dir / "dev";
        sources.homeDirectory = "/home/u";
        sources.userName = "u";
        // Each request's mayBlock flag is recorded, and the answer comes from the capacities map.
        // A mount point missing from the map gets nullopt, which shows up as 0/0 in the volume.
        sources.readCapacities = [this](const std::vector<VolumeCapacityReader::Request>& requests) {
            std::vector<std::optional<VolumeCapacity>> answers;
            for (const auto& request : requests) {
                askedToMayBlock[request.mountPoint] = request.mayBlock;
                const auto it = capacities.find(request.mountPoint);
                answers.push_back(it == capacities.end() ? std::nullopt : std::optional(it->second));
            }
            return answers;
        };
    }

    vexo::test::TestDir dir;
    VolumeDiscoveryEngine::Sources sources;
    std::map<std::string, VolumeCapacity> capacities;
    std::map<std::string, bool> askedToMayBlock;
};

// The expected list leaves out /proc, cgroup, /boot/efi and the run-user tmpfs. It also leaves out
// binds of listed mounts (/mnt/photos shares 8:33 with the Backup disk, /mnt/srv shares 254:2 with
// the root) and both squashfs mounts. Also absent are the hidden folder, another user's media
// folder, the /mnt/sub subvolume (its file system appears as /mnt/pool), the home folder itself
// and the garbage line. For /mnt/scratch, the later mount on top is the one reported, so it shows
// as read-only.
TEST_F(VolumeDiscoveryEngineTable, MountTableBecomesVolumesInDisplayOrder)
{
    const char* table =
        "21 27 0:20 / /proc rw,relatime shared:5 - proc proc rw\n"
        "22 27 0:21 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
        "27 1 254:2 / / rw,relatime shared:1 - ext4 /dev/vda2 rw\n"
        "28 27 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"                              // not a user place
        "30 27 8:17 / /media/u/My\\040Stick rw,nosuid shared:10 - vfat /dev/sdb1 rw\n" // removable stick
        "31 27 8:33 / /run/media/u/Backup rw shared:11 - ext4 /dev/sdc1 rw\n"         // USB hard disk
        "32 27 8:33 /photos /mnt/photos rw shared:11 - ext4 /dev/sdc1 rw\n"           // bind of it
        "33 27 254:2 /srv /mnt/srv rw - ext4 /dev/vda2 rw\n"                          // bind of the root
        "34 27 0:50 / /home/u/Remote rw - fuse.sshfs u@host:/srv rw,user_id=0\n"
        "35 27 0:51 / /srv/nfs rw - nfs4 server:/export rw,vers=4.2\n"
        "36 27 7:1 / /snap/core/123 ro - squashfs /dev/loop1 ro\n"
        "37 27 7:2 / /media/u/core ro - squashfs /var/lib/snapd/snaps/core_1.snap ro\n"
        "38 27 0:52 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "39 27 0:53 / /mnt/scratch rw - tmpfs tmpfs rw\n" // covered by the next one
        "40 39 0:54 / /mnt/scratch ro - tmpfs tmpfs ro\n"
        "41 27 0:55 / /home/u/.cache/vault rw - ext4 /dev/sdd2 rw\n" // in a hidden folder
        "42 27 0:56 / /run/media/v/Other rw - ext4 /dev/sdf1 rw\n"   // another user's
        "43 27 259:3 / /media/u/Data\\04010 rw - ext4 /dev/nvme0n1p3 rw\n"
        "44 27 254:1 / /media/u/Data\\0409 rw - btrfs /dev/mapper/data rw\n"
        "45 27 8:49 / /media/u/Archive rw - ext4 /dev/sdd1 rw\n" // a disk sysfs does not know
        "46 27 0:60 /@media /mnt/sub rw - btrfs /dev/sde1 rw\n"   // a subvolume first ...
        "47 27 0:60 / /mnt/pool rw - btrfs /dev/sde1 rw\n"        // ... then the whole file system
        "48 27 0:61 / /home/u rw - ext4 /dev/sdg1 rw\n"           // the home folder itself
        "49 27 0:62 / /mnt rw - ext4 /dev/sdh1 rw\n"
        "this line is garbage\n";
    // Negative free space is clamped: {100, -5} becomes 100/0. The third field marks the volume
    // read-only, so Backup shows read-only although it is mounted rw.
    capacities["/"] = {1000, 400, false};
    capacities["/media/u/My Stick"] = {100, -5, false};
    capacities["/run/media/u/Backup"] = {2000, 2000, true};

    // Names come from a disk label link when there is one ("BACKUP" beats the folder "Backup");
    // otherwise the folder name is used, with "\040" decoded to a space. Sorting puts "/" first,
    // then the internal volumes (Data 9 before Data 10). The rest follow by name with case
    // ignored.
    const auto volumes = VolumeDiscoveryEngine::listMountedVolumes(table, sources);
    expectVolumes(volumes, {
                               {"/", "Debian Root", false, true, false, "ext4", 1000, 400},
                               {"/media/u/Data 9", "Data 9", false, true, false, "Btrfs", 0, 0},
                               {"/media/u/Data 10", "Data 10", false, true, false, "ext4", 0, 0},
                               {"/media/u/Archive", "Archive", true, false, false, "ext4", 0, 0},
                               {"/run/media/u/Backup", "BACKUP", false, false, true, "ext4", 2000, 2000},
                               {"/mnt", "mnt", true, false, false, "ext4", 0, 0},
                               {"/media/u/My Stick", "My Stick", true, false, false, "FAT", 100, 0},
                               {"/srv/nfs", "nfs", true, false, false, "NFS", 0, 0},
                               {"/mnt/pool", "pool", true, false, false, "Btrfs", 0, 0},
                               {"/home/u/Remote", "Remote", true, false, false, "SSHFS", 0, 0},
                               {"/mnt/scratch", "scratch", true, false, true, "tmpfs", 0, 0},
                           });

    // Network mounts are the ones whose statvfs may hang.
    EXPECT_TRUE(askedToMayBlock.at("/srv/nfs"));
    EXPECT_TRUE(askedToMayBlock.at("/home/u/Remote"));
    // Local disks and removable sticks are asked with mayBlock false.
    EXPECT_FALSE(askedToMayBlock.at("/"));
    EXPECT_FALSE(askedToMayBlock.at("/media/u/My Stick"));
}

TEST_F(VolumeDiscoveryEngineTable, RootIsNamedFileSystemWithoutALabelAndNothingReadableStillLists)
{
    // With no capacity reader, every volume still lists, with 0/0 capacity.
    sources.readCapacities = nullptr;
    const char* table = "1 0 0:30 / / rw - overlay overlay rw,lowerdir=/a\n"
                        "2 1 0:31 / /media/u/Stick ro - vfat /dev/sdz1 rw\n";
    // The root with no label is named "File System". The per-mount "ro" option makes the stick
    // read-only even though the superblock options say rw. sdz1 is unknown to sysfs, so it counts
    // as removable and not internal.
    expectVolumes(VolumeDiscoveryEngine::listMountedVolumes(table, sources),
                  {
                      {"/", "File System", false, true, false, "OverlayFS", 0, 0},
                      {"/media/u/Stick", "Stick", true, false, true, "FAT", 0, 0},
                  });
    // An empty table yields no volumes rather than an error.
    EXPECT_TRUE(VolumeDiscoveryEngine::listMountedVolumes("", sources).empty());
}

// Order: "/" first whatever its flags, then internal volumes, then the rest by name. Names compare
// with case ignored and digit runs by numeric value, and the sort is stable, so equal names keep
// their input order.
TEST(VolumeDiscoveryEngine, SortsRootFirstThenInternalThenByName)
{
    const auto volume = [](const char* url, const char* name, bool internal) {
        return MountedVolumeInfo(url, name, !internal, internal, false, "ext4", 0, 0);
    };
    const struct Case {
        std::vector<MountedVolumeInfo> input;
        std::vector<std::string> expectedUrls;
    } cases[] = {
        // The root first, even named last and not internal.
        {{volume("/media/a", "Aaa", true), volume("/", "Zzz", false)}, {"/", "/media/a"}},
        // Internal first; digit runs by value.
        {{volume("/media/d10", "Data 10", true), volume("/media/b", "Backup", false),
          volume("/media/d9", "Data 9", true), volume("/", "Root", true)},
         {"/", "/media/d9", "/media/d10", "/media/b"}},
        // Case ignored.
        {{volume("/media/B", "Beta", false), volume("/media/a", "alpha", false)}, {"/media/a", "/media/B"}},
        // Equal names keep the table's order.
        {{volume("/media/2", "USB", false), volume("/media/1", "USB", false), volume("/media/0", "USB", false)},
         {"/media/2", "/media/1", "/media/0"}},
    };
    for (const auto& c : cases) {
        auto volumes = c.input;
        VolumeDiscoveryEngine::sortForDisplay(volumes);
        std::vector<std::string> urls;
        for (const auto& v : volumes) {
            urls.push_back(v.url());
        }
        EXPECT_EQ(urls, c.expectedUrls);
    }
}

// Known kernel types map to display names. Unknown ones pass through unchanged, including "fuse."
// with no subtype; a fuse subtype with no entry of its own, such as rclone, shows as the bare
// subtype.
TEST(VolumeDiscoveryEngine, FormatNames)
{
    const struct Case {
        const char* type;
        const char* name;
    } cases[] = {
        {"ext4", "ext4"},     {"vfat", "FAT"},   {"exfat", "exFAT"},   {"ntfs3", "NTFS"},     {"btrfs", "Btrfs"},
        {"nfs4", "NFS"},      {"cifs", "SMB"},   {"fuse.sshfs", "SSHFS"}, {"fuse.rclone", "rclone"},
        {"iso9660", "ISO 9660"}, {"hfsplus", "Mac OS Extended"}, {"weirdfs", "weirdfs"}, {"fuse.", "fuse."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VolumeDiscoveryEngine::formatName(c.type), c.name) << c.type;
    }
}

// ---- Capacities

TEST(VolumeCapacityReader, ReadsAFileSystemAndNothingForAMissingPath)
{
    vexo::test::TestDir dir;
    // The read uses the real file system under a temporary folder; a missing path gives nullopt
    // rather than throwing.
    const auto capacity = VolumeCapacityReader::read(dir.path());
    ASSERT_TRUE(capacity.has_value());
    EXPECT_GT(capacity->totalBytes, 0);
    EXPECT_GE(capacity->availableBytes, 0);
    EXPECT_FALSE(VolumeCapacityReader::read(dir / "missing").has_value());
}

TEST(VolumeCapacityReader, AMountThatHangsGetsNothingAndIsNotAskedAgainWhileItHangs)
{
    vexo::test::TestDir dir;
    const std::string hanging = dir / "hanging";
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    // Shared ownership keeps the gate and counter alive for a reader call still blocked on another
    // thread after readAll returns.
    auto gate = std::make_shared<Gate>();
    auto hangingCalls = std::make_shared<std::atomic<int>>(0);
    const VolumeCapacityReader::Reader reader = [gate, hangingCalls, hanging](const std::string& mountPoint)
        -> std::optional<VolumeCapacity> {
        if (mountPoint == hanging) {
            ++*hangingCalls;
            std::unique_lock lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
            return VolumeCapacity{7, 7, false};
        }
        // Other mounts report their path length as the total: "/local" gives 6 and "/network"
        // gives 8, as checked below.
        return VolumeCapacity{static_cast<std::int64_t>(mountPoint.size()), 1, false};
    };
    const std::vector<VolumeCapacityReader::Request> requests = {
        {"/local", false}, {hanging, true}, {"/network", true}};

    // The 300 ms limit returns the two quick answers and nullopt for the mount still waiting on
    // the gate.
    auto answers = VolumeCapacityReader::readAll(requests, 300ms, reader);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0], (VolumeCapacity{6, 1, false}));
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(answers[2], (VolumeCapacity{8, 1, false}));

    // The second round must not call the reader again for the hanging mount while its first call
    // is still blocked, so the call count stays at 1.
    answers = VolumeCapacityReader::readAll(requests, 300ms, reader);
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_EQ(hangingCalls->load(), 1);

    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    // Once its helper is back, the mount is asked again and answers.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Retries until the freed call has finished and the mount answers again, giving up after five
    // seconds.
    do {
        answers = VolumeCapacityReader::readAll(requests, 5s, reader);
    } while (!answers[1] && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(answers[1], (VolumeCapacity{7, 7, false}));
}

// ---- The running system

// A tmpfs mounted for the test; unmounted and its folder removed at the end.
class ScopedTmpfs {
public:
    // A bind mount takes no tmpfs data, so "size=1m" is passed only for a real tmpfs.
    ScopedTmpfs(std::string folder, unsigned long flags = 0, const char* source = "tmpfs",
                const char* type = "tmpfs")
        : folder_(std::move(folder))
    {
        std::filesystem::create_directories(folder_);
        mounted_ = ::mount(source, folder_.c_str(), type, flags, flags & MS_BIND ? nullptr : "size=1m") == 0;
        // errno is taken straight after mount, before other calls can change it; it means
        // something only when mounted_ is false.
        error_ = errno;
    }
    ~ScopedTmpfs()
    {
        if (mounted_) {
            ::umount2(folder_.c_str(), MNT_DETACH);
        }
        ::rmdir(folder_.c_str());
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    int error() const { return error_; }
    const std::string& folder() const { return folder_; }
    void unmount()
    {
        // A plain unmount; mounted_ is cleared only on success, so after a failure the destructor
        // still detaches.
        if (mounted_ && ::umount2(folder_.c_str(), 0) == 0) {
            mounted_ = false;
        }
    }

private:
    std::string folder_;
    bool mounted_ = false;
    int error_ = 0;
};

std::string uniqueFolderIn(const std::string& parent)
{
    std::string pattern = parent + "/vexotresk-test-XXXXXX";
    // mkdtemp fills in the X's in place and creates the folder; an empty string tells the caller
    // that creation failed.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

// Returns a pointer into volumes, valid only while that vector lives; it matches on id(), not on
// url().
const MountedVolumeInfo* findVolume(const std::vector<MountedVolumeInfo>& volumes, const std::string& path)
{
    for (const auto& volume : volumes) {
        if (volume.id() == path) {
            return &volume;
        }
    }
    return nullptr;
}

TEST(VolumeDiscoveryEngine, RealTmpfsMountsAppearWhereUserMountsLive)
{
    vexo::test::TestDir dir;
    const struct Case {
        std::string parent;
        unsigned long flags;
        bool shown;
    } cases[] = {
        {"/mnt", 0, true},
        {"/mnt", MS_RDONLY, true},
        {vexo::paths::homeDirectory(), 0, true},
        {dir.path(), 0, false}, // a temporary folder is no user place
    };
    // GTEST_SKIP inside the loop ends the whole test, so later cases are not tried once one cannot
    // run.
    for (const auto& c : cases) {
        const std::string folder = uniqueFolderIn(c.parent);
        if (folder.empty()) {
            GTEST_SKIP() << "cannot create a folder in " << c.parent;
        }
        ScopedTmpfs mount(folder, c.flags);
        if (!mount.mounted()) {
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(mount.error());
        }
        auto volumes = VolumeDiscoveryEngine::listMountedVolumes();
        EXPECT_NE(findVolume(volumes, "/"), nullptr);
        // front() is "/", because sorting places the root first.
        EXPECT_EQ(volumes.front().id(), "/");
        const auto* volume = findVolume(volumes, folder);
        ASSERT_EQ(volume != nullptr, c.shown) << folder;
        if (volume != nullptr) {
            // A user tmpfs counts as removable and not internal. Its total is 1 << 20 = 1,048,576
            // bytes, matching size=1m. Free space is taken from the volume itself, since it is
            // only known at run time.
            EXPECT_EQ(*volume, MountedVolumeInfo(folder, std::filesystem::path(folder).filename().string(), true,
                                                 false, (c.flags & MS_RDONLY) != 0, "tmpfs", 1 << 20,
                                                 volume->availableBytes()));
            EXPECT_GT(volume->availableBytes(), 0);
        }
        mount.unmount();
        // After unmounting, a fresh listing must no longer contain the folder.
        EXPECT_EQ(findVolume(VolumeDiscoveryEngine::listMountedVolumes(), folder), nullptr);
    }
}

TEST(VolumeDiscoveryEngine, ABindOfAListedMountIsNotListedAgain)
{
    const std::string folder = uniqueFolderIn("/mnt");
    const std::string bindFolder = uniqueFolderIn("/mnt");
    if (folder.empty() || bindFolder.empty()) {
        GTEST_SKIP() << "cannot create folders in /mnt";
    }
    ScopedTmpfs mount(folder);
    if (!mount.mounted()) {
        ::rmdir(bindFolder.c_str());
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(mount.error());
    }
    // The bind shares the tmpfs's device, so only the first mount may be listed. Declared after
    // mount, it is destroyed first, which detaches the bind before its source.
    ScopedTmpfs bind(bindFolder, MS_BIND, folder.c_str(), nullptr);
    ASSERT_TRUE(bind.mounted()) << std::strerror(bind.error());
    const auto volumes = VolumeDiscoveryEngine::listMountedVolumes();
    EXPECT_NE(findVolume(volumes, folder), nullptr);
    EXPECT_EQ(findVolume(volumes, bindFolder), nullptr);
}

// ---- Eject

class FakeEjector : public VolumeEjector {
public:
    void unmountAndEject(const std::string& mountPath) override
    {
        // The path is recorded before any refusal is thrown, so refused calls are still seen.
        paths.push_back(mountPath);
        if (refusal) {
            throw *refusal;
        }
    }
    std::vector<std::string> paths;
    std::optional<vexo::mounts::EjectError> refusal;
};

TEST(VolumeDiscoveryEngine, EjectHandsTheMountPathToTheServiceAndPassesItsRefusalUp)
{
    FakeEjector ejector;
    // The path is normalised before it reaches the service: the trailing separator is dropped and
    // "." and ".." are resolved, so both calls hand over "/media/u/USB".
    VolumeDiscoveryEngine::ejectVolume("/media/u/USB/", ejector);
    VolumeDiscoveryEngine::ejectVolume("/media/u/./Disk/../USB", ejector);
    EXPECT_EQ(ejector.paths, (std::vector<std::string>{"/media/u/USB", "/media/u/USB"}));

    // The refusal must reach the caller with its message, code and domain unchanged.
    ejector.refusal.emplace("g-io-error-quark", 26, "Target is busy");
    try {
        VolumeDiscoveryEngine::ejectVolume("/media/u/USB", ejector);
        FAIL() << "no error";
    } catch (const vexo::mounts::EjectError& error) {
        EXPECT_STREQ(error.what(), "Target is busy");
        EXPECT_EQ(error.code(), 26);
        EXPECT_EQ(error.domain(), "g-io-error-quark");
    }
}

TEST(VolumeDiscoveryEngine, TheSystemRefusesToEjectTheRootOrAPlainFolder)
{
    vexo::test::TestDir dir;
    for (const std::string& path : {std::string("/"), dir.path()}) {
        // This overload uses the system's service, which refuses both the root and a folder that
        // is not a mount.
        EXPECT_THROW(VolumeDiscoveryEngine::ejectVolume(path), vexo::mounts::EjectError) << path;
    }
}

// A disk image on a loop device under /media is a volume the desktop's service can unmount for real.
TEST(VolumeDiscoveryEngine, EjectUnmountsAVolumeTheServiceKnows)
{
    const char* mkfs = nullptr;
    for (const char* candidate : {"/usr/sbin/mkfs.ext2", "/sbin/mkfs.ext2"}) {
        if (::access(candidate, X_OK) == 0) {
            mkfs = candidate;
            break;
        }
    }
    const char* mountTool = ::access("/usr/bin/mount", X_OK) == 0 ? "/usr/bin/mount" : "/bin/mount";
    if (mkfs == nullptr || ::access(mountTool, X_OK) != 0 || ::access("/media", W_OK) != 0) {
        GTEST_SKIP() << "needs mkfs.ext2, mount and a writable /media";
    }
    vexo::test::TestDir dir;
    // A 4 << 20 = 4,194,304-byte image is formatted with the label "Test Disk" and loop-mounted
    // under /media.
    const std::string image = dir.makeFileOfSize("disk.img", 4 << 20);
    auto made = VexoProcessRunner::run(mkfs, {"-q", "-L", "Test Disk", image});
    ASSERT_EQ(made.exitCode, 0) << made.stderrString();
    const std::string folder = uniqueFolderIn("/media");
    ASSERT_FALSE(folder.empty());
    auto mounted = VexoProcessRunner::run(mountTool, {"-o", "loop", image, folder});
    if (mounted.exitCode != 0) {
        ::rmdir(folder.c_str());
        GTEST_SKIP() << "cannot mount a loop device: " << mounted.stderrString();
    }
    // Checks the live mount table rather than trusting the eject call's return.
    const auto isMounted = [&] {
        for (const auto& entry : MountTable::parse(MountTable::readMountInfo())) {
            if (entry.mountPoint == folder) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(isMounted());
    EXPECT_NO_THROW(VolumeDiscoveryEngine::ejectVolume(folder));
    EXPECT_FALSE(isMounted());
    // If the eject left the mount in place, it is detached here so the folder can be removed.
    if (isMounted()) {
        ::umount2(folder.c_str(), MNT_DETACH);
    }
    ::rmdir(folder.c_str());
}

} // namespace
