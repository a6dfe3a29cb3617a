// A temporary folder for one test, with helpers that build the file-system fixtures tests need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vexo::test {

class TestDir {
public:
    TestDir();
    ~TestDir();
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;

    const std::string& path() const { return root_; }
    // root/relative
    std::string operator/(std::string_view relative) const;

    // Creates parents as needed; returns the absolute path.
    std::string makeFile(std::string_view relative, std::string_view contents = {}, unsigned mode = 0644) const;
    // A sparse file of the given size (reads as zeros).
    std::string makeFileOfSize(std::string_view relative, std::int64_t size) const;
    std::string makeFolder(std::string_view relative, unsigned mode = 0755) const;
    std::string makeSymlink(std::string_view relative, std::string_view target) const;
    std::string makeFifo(std::string_view relative) const;
    // Sets access and modification times (seconds since 1970, fractional allowed); does not follow links.
    void setTimes(std::string_view relative, double unixSeconds) const;
    // Sets an extended attribute on the item itself (not through a link); false when the file system refuses.
    bool setXattr(std::string_view relative, const std::string& name, std::string_view value) const;

    std::string readFile(std::string_view relative) const;
    bool exists(std::string_view relative) const;

private:
    std::string root_;
};

} // namespace vexo::test
