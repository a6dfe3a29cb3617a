// One mounted volume with its capacity, as the volume list and the This PC overview show it.
#pragma once

#include <cstdint>
#include <string>

class MountedVolumeInfo {
public:
    // `url` is the mount point's path (bytes); the id is worked out from it.
    MountedVolumeInfo(std::string url, std::string name, bool isRemovable, bool isInternal, bool isReadOnly,
                      std::string formatName, std::int64_t totalBytes, std::int64_t availableBytes);

    // The mount point's path.
    const std::string& id() const { return id_; }
    const std::string& url() const { return url_; }
    const std::string& name() const { return name_; }
    bool isRemovable() const { return isRemovable_; }
    bool isInternal() const { return isInternal_; }
    bool isReadOnly() const { return isReadOnly_; }
    const std::string& formatName() const { return formatName_; }
    std::int64_t totalBytes() const { return totalBytes_; }
    std::int64_t availableBytes() const { return availableBytes_; }

    // Capacity less free space, never below 0 (some file systems report more free space than capacity).
    std::int64_t usedBytes() const;
    // usedBytes / totalBytes within 0...1; 0 for a volume without capacity.
    double usedFraction() const;

    friend bool operator==(const MountedVolumeInfo&, const MountedVolumeInfo&) = default;

private:
    std::string id_;
    std::string url_;
    std::string name_;
    bool isRemovable_;
    bool isInternal_;
    bool isReadOnly_;
    std::string formatName_;
    std::int64_t totalBytes_;
    std::int64_t availableBytes_;
};
