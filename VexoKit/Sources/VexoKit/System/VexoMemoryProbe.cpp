/*
 * Reads Linux memory, swap and pressure figures from proc and sys files under a given root folder,
 * and counts mounted sparse-bundle disk images. readKernelMemoryAndSwap turns meminfo kilobytes
 * into saturated byte counts, adds zram and zswap usage, and decides whether every disk-backed
 * swap sits on a dm-crypt device by following block-device links and slave chains. Sparse-disk
 * detection runs in two steps: systemSparseDiskSources gathers the pool folders, the mount table,
 * the user name and a capacity function, and detectMountedVexoAskerelSparseDisks matches bundle
 * names against mount points using only those sources.
 */
#include "VexoKit/System/VexoMemoryProbe.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>
#include <dirent.h>
#include <map>
#include <memory>
#include <pwd.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "VexoKit/Platform/Json.h"
#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/UntrustedFile.h"
#include "VexoKit/Platform/Utf8.h"

namespace VexoMemoryProbe {

namespace {

// The Linux sources of the kernel figures, relative to the probe's root.
constexpr struct {
    const char* meminfo = "proc/meminfo";
    const char* swaps = "proc/swaps";
    const char* pressure = "proc/pressure/memory";
    const char* blockDevices = "sys/block";
    const char* classBlock = "sys/class/block";
    const char* devBlock = "sys/dev/block";
    const char* cryptPrefix = "CRYPT-";
    double criticalFull = 20;
    double criticalSome = 60;
    double warningSome = 10;
} kSources;

// Stream reads stop after about 1 MiB; the JSON config is capped at 64 KiB.
constexpr std::size_t kMaxSystemFile = 1024 * 1024;
constexpr std::size_t kMaxConfigFile = 64 * 1024;
// This bounds recursion down slave chains, which also stops a loop of links from recursing
// forever.
constexpr int kMaxDeviceDepth = 16;

std::string under(const std::string& root, const std::string& relative) { return vexo::paths::join(root, relative); }

// The "e" mode flag (a glibc extension) opens the file close-on-exec. Reading stops once text
// reaches the cap, so the result can run up to one buffer past it.
std::optional<std::string> readText(const std::string& path)
{
    // /proc and /sys files report a size of 0 or 4096 whatever they hold; read them as streams.
    FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < kMaxSystemFile) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

// Leading digits are parsed and trailing text is ignored, so "123kB" gives 123. A leading blank or
// "+" fails, as does an out-of-range number.
std::optional<std::int64_t> parseInt(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> fields(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string field; stream >> field;) {
        result.push_back(field);
    }
    return result;
}

// meminfo values in kB, by key.
std::map<std::string, std::int64_t> parseMeminfo(const std::string& text)
{
    // Example: "MemTotal:   16384 kB" gives the key "MemTotal" with the value 16384. Lines with no
    // colon or with a non-numeric value are skipped, and a repeated key keeps its last value.
    std::map<std::string, std::int64_t> values;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const auto parts = fields(line.substr(colon + 1));
        if (!parts.empty()) {
            if (const auto value = parseInt(parts[0])) {
                values[line.substr(0, colon)] = *value;
            }
        }
    }
    return values;
}

// Converts kB to bytes and saturates: any value above INT64_MAX / 1024 becomes INT64_MAX instead
// of overflowing.
std::int64_t kilobytes(std::int64_t value)
{
    return value > std::numeric_limits<std::int64_t>::max() / 1024 ? std::numeric_limits<std::int64_t>::max()
                                                                      : value * 1024;
}

// Only entries whose names begin with "zram" are read. A missing folder or an unreadable mm_stat
// adds 0.
std::int64_t zramBytes(const std::string& root)
{
    std::int64_t total = 0;
    const std::string folder = under(root, kSources.blockDevices);
    std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
    if (!directory) {
        return 0;
    }
    while (const dirent* entry = ::readdir(directory.get())) {
        const std::string name = entry->d_name;
        if (name.rfind("zram", 0) != 0) {
            continue;
        }
        if (const auto text = readText(folder + "/" + name + "/mm_stat")) {
            const auto parts = fields(*text);
            if (parts.size() >= 3) {
                total = vexoSaturatingAdd(total, parseInt(parts[2]).value_or(0)); // mem_used_total
            }
        }
    }
    return total;
}

// Whether the block device `name`, or a device below it, is a dm-crypt target.
bool onCryptDevice(const std::string& root, const std::string& name, int depth = 0)
{
    // A name holding "/" is refused, so a name cannot point outside the class/block folder.
    if (name.empty() || name.find('/') != std::string::npos || depth > kMaxDeviceDepth) {
        return false;
    }
    const std::string device = under(root, std::string(kSources.classBlock) + "/" + name);
    if (const auto uuid = readText(device + "/dm/uuid"); uuid && uuid->rfind(kSources.cryptPrefix, 0) == 0) {
        return true;
    }
    // slaves lists the devices this one is built on, so encryption found on any lower layer also
    // counts for this device.
    std::unique_ptr<DIR, int (*)(DIR*)> slaves(::opendir((device + "/slaves").c_str()), &::closedir);
    if (!slaves) {
        return false;
    }
    while (const dirent* entry = ::readdir(slaves.get())) {
        const std::string slave = entry->d_name;
        if (slave != "." && slave != ".." && onCryptDevice(root, slave, depth + 1)) {
            return true;
        }
    }
    return false;
}

std::string baseName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The block device a swap entry lives on: the partition's own name, or a swap file's file-system device.
std::string swapDeviceName(const std::string& root, const std::string& file, const std::string& type)
{
    // For a partition, realpath turns a link such as a by-uuid path into the kernel's name, for
    // example "dm-0"; if that fails, the listed name's last part is used. For a swap file, the
    // file system's device number (say 8:2) is looked up under sys/dev/block/8:2, and the base
    // name of that link's target is used.
    const std::string path = under(root, file);
    if (type == "partition") {
        char resolved[PATH_MAX];
        return ::realpath(path.c_str(), resolved) != nullptr ? baseName(resolved) : baseName(file);
    }
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) {
        return {};
    }
    const std::string link = under(root, std::string(kSources.devBlock) + "/" + std::to_string(major(info.st_dev))
                                             + ":" + std::to_string(minor(info.st_dev)));
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    // An empty name makes onCryptDevice return false, so an unresolved swap file counts as
    // unencrypted.
    if (length <= 0) {
        return {};
    }
    return baseName(std::string(target, static_cast<size_t>(length)));
}

// True when every swap that is not zram sits on a dm-crypt device. It is also true with no swap at
// all, and when the swaps file cannot be read.
bool swapIsEncrypted(const std::string& root)
{
    const auto text = readText(under(root, kSources.swaps));
    if (!text) {
        return true;
    }
    std::istringstream stream(*text);
    std::string line;
    std::getline(stream, line); // the header
    while (std::getline(stream, line)) {
        const auto parts = fields(line);
        if (parts.size() < 2) {
            continue;
        }
        // /proc/swaps escapes blanks in names as \040.
        std::string file = parts[0];
        // Example: "/swap\040file" becomes "/swap file".
        for (size_t at; (at = file.find("\\040")) != std::string::npos;) {
            file.replace(at, 4, " ");
        }
        const std::string device = swapDeviceName(root, file, parts[1]);
        // zram swap lives in RAM, so it does not count against encryption.
        if (device.rfind("zram", 0) == 0) {
            continue;
        }
        if (!onCryptDevice(root, device)) {
            return false;
        }
    }
    return true;
}

// A missing pressure file reads as "normal". Each line's avg10 goes to full if its first field is
// "full" and to some otherwise.
std::string pressureLevel(const std::string& root)
{
    const auto text = readText(under(root, kSources.pressure));
    if (!text) {
        return "normal";
    }
    double some = 0;
    double full = 0;
    std::istringstream stream(*text);
    for (std::string line; std::getline(stream, line);) {
        const auto parts = fields(line);
        for (const auto& part : parts) {
            if (part.rfind("avg10=", 0) == 0) {
                double value = 0;
                const std::string_view number(part.data() + 6, part.size() - 6);
                std::from_chars(number.data(), number.data() + number.size(), value);
                (parts[0] == "full" ? full : some) = value;
            }
        }
    }
    // Example: "some avg10=12.50" with "full avg10=3.00" gives "warning"; critical takes full at
    // 20 or more, or some at 60 or more.
    if (full >= kSources.criticalFull || some >= kSources.criticalSome) {
        return "critical";
    }
    return some >= kSources.warningSome ? "warning" : "normal";
}

// Three octal digits after a backslash become one byte, so "\040" gives 32, a blank. Any other
// backslash is kept as it is.
std::string unescapeMountField(const std::string& field)
{
    std::string result;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string_view digits(field.data() + i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                result += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        result += field[i];
    }
    return result;
}

} // namespace

// Negative meminfo values are clamped to 0 before conversion. Example: MemTotal 8000000 kB with
// MemAvailable 3000000 kB gives physicalUsed 5000000 × 1024 = 5120000000 bytes. Without
// MemAvailable, used and compressed keep their defaults.
VexoKernelMemory readKernelMemoryAndSwap(const std::string& root)
{
    VexoKernelMemory memory;
    const auto meminfoText = readText(under(root, kSources.meminfo));
    if (meminfoText) {
        const auto values = parseMeminfo(*meminfoText);
        const auto value = [&](const char* key) -> std::optional<std::int64_t> {
            const auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional(kilobytes(std::max<std::int64_t>(it->second, 0)));
        };
        memory.physicalTotal = value("MemTotal").value_or(0);
        if (const auto available = value("MemAvailable")) {
            memory.physicalUsed = std::clamp<std::int64_t>(memory.physicalTotal - *available, 0, memory.physicalTotal);
            memory.compressed = vexoSaturatingAdd(value("Zswap").value_or(0), zramBytes(root));
        }
        memory.swapTotal = value("SwapTotal").value_or(0);
        memory.swapUsed = std::max<std::int64_t>(memory.swapTotal - value("SwapFree").value_or(0), 0);
        memory.swapEncrypted = swapIsEncrypted(root);
    } else {
        memory.swapEncrypted = true;
    }
    memory.pressureLevel = pressureLevel(root);
    return memory;
}

// In mountinfo the fifth field is the mount point; lines with fewer fields are skipped.
std::vector<std::string> mountPoints(const std::string& mountTable)
{
    std::vector<std::string> points;
    std::istringstream stream(mountTable);
    for (std::string line; std::getline(stream, line);) {
        const auto parts = fields(line);
        if (parts.size() >= 5) {
            points.push_back(unescapeMountField(parts[4]));
        }
    }
    return points;
}

SparseDiskSources systemSparseDiskSources()
{
    SparseDiskSources sources;
    // The cache pool folder is always listed. The config's customPoolDirectory is added only when
    // it is a non-empty string after trimming.
    sources.poolFolders.push_back(vexo::paths::join(vexo::paths::cacheHome(), "VexoAskerel/Pools"));
    const std::string config = vexo::paths::join(vexo::paths::dataHome(), "VexoAskerel/config.json");
    // The config is read as a regular file capped at 64 KiB, and its nesting depth is checked
    // before parsing, so deeply nested input is never handed to the parser.
    if (const auto text = vexo::untrusted::readRegularFile(config, kMaxConfigFile);
        text && !vexo::json::nestingDepthExceeds(*text, 64)) {
        if (const auto object = vexo::json::tryParse(*text); object && object->is_object()) {
            const auto it = object->find("customPoolDirectory");
            if (it != object->end() && it->is_string()) {
                const std::string folder = vexo::utf8::trimmed(it->get<std::string>());
                if (!folder.empty()) {
                    sources.poolFolders.push_back(folder);
                }
            }
        }
    }
    sources.mountTable = readText("/proc/self/mountinfo").value_or("");
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    // If the lookup fails, userName stays empty and no candidate mount path can match a real user
    // folder.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr) {
        sources.userName = result->pw_name;
    }
    sources.capacity = [](const std::string& path) -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        struct statvfs info{};
        if (::statvfs(path.c_str(), &info) != 0) {
            return std::nullopt;
        }
        // Block counts are multiplied by the fragment size and capped at INT64_MAX. The pair is
        // (total, available to unprivileged users).
        const auto bytes = [&](unsigned long long blocks) {
            return static_cast<std::int64_t>(std::min<unsigned long long>(
                blocks * info.f_frsize, static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())));
        };
        return std::pair{bytes(info.f_blocks), bytes(info.f_bavail)};
    };
    return sources;
}

VexoSparseDiskScan detectMountedVexoAskerelSparseDisks(const SparseDiskSources& sources)
{
    VexoSparseDiskScan scan;
    std::set<std::string> seen;
    // Only the mount table in sources is consulted, so tests can pass a fake one.
    const auto points = mountPoints(sources.mountTable);
    const std::set<std::string> mounted(points.begin(), points.end());
    for (const auto& folder : sources.poolFolders) {
        std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), &::closedir);
        if (!directory) {
            continue;
        }
        // All names are gathered before any of them is checked.
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(directory.get())) {
            names.emplace_back(entry->d_name);
        }
        for (const auto& entryName : names) {
            const auto dot = entryName.rfind('.');
            if (entryName.empty() || entryName[0] == '.' || dot == std::string::npos) {
                continue;
            }
            std::string extension = entryName.substr(dot + 1);
            // The extension is compared case-insensitively, so "Work.SparseBundle" gives the name
            // "Work".
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
            if (extension != "sparsebundle") {
                continue;
            }
            const std::string name = entryName.substr(0, dot);
            // A name is marked as seen before its mount is checked, so a later pool folder with
            // the same name is skipped even if the first was not mounted.
            if (!seen.insert(name).second) {
                continue;
            }
            std::optional<std::string> volume;
            // The volume must appear exactly at /run/media/<user>/<name> or at
            // /media/<user>/<name>, tried in that order.
            for (const char* place : {"/run/media/", "/media/"}) {
                const std::string candidate = place + sources.userName + "/" + name;
                if (mounted.count(candidate)) {
                    volume = candidate;
                    break;
                }
            }
            if (!volume || !sources.capacity) {
                continue;
            }
            const auto capacity = sources.capacity(*volume);
            if (!capacity || capacity->first < 1) {
                continue;
            }
            ++scan.count;
            scan.totalCapacityBytes = vexoSaturatingAdd(scan.totalCapacityBytes, capacity->first);
            // Used space is total minus available, floored at 0; all sums saturate rather than
            // overflow.
            scan.usedBytes = vexoSaturatingAdd(scan.usedBytes, std::max<std::int64_t>(capacity->first - capacity->second, 0));
            scan.names.push_back(name);
        }
    }
    return scan;
}

} // namespace VexoMemoryProbe
