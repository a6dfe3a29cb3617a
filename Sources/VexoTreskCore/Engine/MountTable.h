// The kernel's mount table (/proc/self/mountinfo) read into records, one per mount, in the kernel's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace MountTable {

struct Entry {
    int mountId = 0;
    int parentId = 0;
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the folder of the file system that is mounted here ("/" unless a bind of a subtree)
    std::string mountPoint; // unescaped
    std::string mountOptions;
    std::string fileSystemType; // "ext4", "fuse.sshfs" ...
    std::string source;         // "/dev/sdb1", "//server/share", "tmpfs" ...; unescaped
    std::string superOptions;

    // Mounted read-only, or its file system is ("ro" in either option list).
    bool isReadOnly() const;
    // "major:minor", the key the kernel uses for the device.
    std::string deviceNumber() const;

    friend bool operator==(const Entry&, const Entry&) = default;
};

// Undoes the kernel's octal escapes ("\040" space, "\011" tab, "\012" new line, "\134" backslash);
// anything else is kept as it is.
std::string unescape(std::string_view field);

// One entry per well-formed line; malformed lines are left out.
std::vector<Entry> parse(std::string_view mountInfoText);

// The text of /proc/self/mountinfo; empty when it cannot be read.
std::string readMountInfo();

} // namespace MountTable
