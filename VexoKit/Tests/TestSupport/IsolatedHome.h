// Points every base folder (HOME and the XDG folders) into a fresh temporary folder for the whole run,
// so no test can read or write the real user's files, whoever runs it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vexo::test {

class IsolatedHome : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/vexo-home-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        const struct {
            const char* variable;
            const char* folder;
        } folders[] = {
            {"HOME", "home"},
            {"XDG_DATA_HOME", "home/.local/share"},
            {"XDG_CONFIG_HOME", "home/.config"},
            {"XDG_CACHE_HOME", "home/.cache"},
            {"XDG_STATE_HOME", "home/.local/state"},
            {"XDG_RUNTIME_DIR", "runtime"},
        };
        for (const auto& entry : folders) {
            const std::string path = root_ + "/" + entry.folder;
            std::filesystem::create_directories(path);
            setenv(entry.variable, path.c_str(), 1);
        }
        std::filesystem::permissions(root_ + "/runtime", std::filesystem::perms::owner_all);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::string root_;
};


} // namespace vexo::test
