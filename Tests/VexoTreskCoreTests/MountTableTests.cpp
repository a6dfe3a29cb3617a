/*
 * Tests MountTable's handling of the kernel's mountinfo text. This covers unescaping of octal
 * escapes in fields, parsing lines into Entry values while dropping malformed ones, and the
 * read-only check across both option lists. A smoke test also parses the running system's table.
 */
#include "VexoTreskCore/Engine/MountTable.h"

#include <gtest/gtest.h>

namespace {

// Only a backslash followed by exactly three octal digits with a value up to 0377 becomes one
// byte, e.g. 040 becomes a space and 134 a backslash. Any other backslash is kept as written.
TEST(MountTable, UnescapesTheKernelsOctalEscapesOnly)
{
    const struct Case {
        const char* field;
        const char* expected;
    } cases[] = {
        {"/media/u/My\\040Stick", "/media/u/My Stick"},
        {"tab\\011new\\012line", "tab\tnew\nline"},
        {"back\\134slash", "back\\slash"},
        {"\\040\\040", "  "},
        {"short\\04", "short\\04"},   // too few digits
        {"not\\08x", "not\\08x"},     // 8 is no octal digit
        {"big\\777", "big\\777"},     // past one byte
        {"trailing\\", "trailing\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MountTable::unescape(c.field), c.expected) << c.field;
    }
}

TEST(MountTable, ParsesEveryWellFormedLineInOrder)
{
    // Fields run: mount id, parent id, major:minor, root, mount point and options. Optional tags
    // such as "shared:10 master:2" follow up to "-", then type, source and super options.
    const char* text = "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard\n"
                       "30 27 8:17 /sub /media/u/My\\040Stick ro,nosuid shared:10 master:2 - vfat /dev/sdb1 "
                       "rw,fmask=0022\n"
                       "garbage\n"
                       "31 27 0:44 / /mnt/x rw - tmpfs\n" // fields missing after the separator
                       "32 27 0:45 / /mnt/y rw no separator here at all\n"
                       "33 27 0:46 / relative rw - tmpfs tmpfs rw\n"
                       "x 27 0:46 / /mnt/z rw - tmpfs tmpfs rw\n"
                       "34 27 0:47 / /home/u/Remote rw,nosuid - fuse.sshfs u@host:/srv\\040data rw,user_id=0";
    const auto entries = MountTable::parse(text);
    // Dropped lines: "garbage", a line short of fields after "-", a line without "-", a relative
    // mount point and a non-numeric id. That leaves mounts 27, 30 and 34.
    ASSERT_EQ(entries.size(), 3u);

    MountTable::Entry root;
    root.mountId = 27;
    root.parentId = 1;
    root.major = 254;
    root.minor = 0;
    root.root = "/";
    root.mountPoint = "/";
    root.mountOptions = "rw,relatime";
    root.fileSystemType = "ext4";
    root.source = "/dev/vda";
    root.superOptions = "rw,discard";
    EXPECT_EQ(entries[0], root);
    // deviceNumber joins major and minor with a colon.
    EXPECT_EQ(entries[0].deviceNumber(), "254:0");
    EXPECT_FALSE(entries[0].isReadOnly());

    EXPECT_EQ(entries[1].root, "/sub");
    EXPECT_EQ(entries[1].mountPoint, "/media/u/My Stick");
    EXPECT_EQ(entries[1].fileSystemType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    EXPECT_EQ(entries[1].superOptions, "rw,fmask=0022");
    EXPECT_TRUE(entries[1].isReadOnly());

    EXPECT_EQ(entries[2].mountPoint, "/home/u/Remote");
    EXPECT_EQ(entries[2].fileSystemType, "fuse.sshfs");
    // Escapes are undone in the source too, not only in the mount point.
    EXPECT_EQ(entries[2].source, "u@host:/srv data");
    EXPECT_EQ(entries[2].deviceNumber(), "0:47");
}

TEST(MountTable, ReadOnlyFromEitherOptionList)
{
    const struct Case {
        const char* mountOptions;
        const char* superOptions;
        bool readOnly;
    } cases[] = {
        {"rw,relatime", "rw", false},
        {"ro,relatime", "rw", true},
        {"rw,nosuid", "ro,errors=remount-ro", true},
        {"rw,nosuid", "rw,errors=remount-ro", false}, // "remount-ro" is no "ro"
        {"rw,ro", "rw", true},
        {"rootcontext=x", "rw", false},
    };
    // Read-only holds when either list contains "ro" as a whole comma-separated option.
    for (const auto& c : cases) {
        MountTable::Entry entry;
        entry.mountOptions = c.mountOptions;
        entry.superOptions = c.superOptions;
        EXPECT_EQ(entry.isReadOnly(), c.readOnly) << c.mountOptions << " " << c.superOptions;
    }
}

TEST(MountTable, ReadsTheRunningSystemsTable)
{
    const auto entries = MountTable::parse(MountTable::readMountInfo());
    ASSERT_FALSE(entries.empty());
    bool hasRoot = false;
    for (const auto& entry : entries) {
        // Any running system's table must have a mount at "/".
        hasRoot = hasRoot || entry.mountPoint == "/";
    }
    EXPECT_TRUE(hasRoot);
}

} // namespace
