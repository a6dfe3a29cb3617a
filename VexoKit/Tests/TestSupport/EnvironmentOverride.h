// Sets (or clears) an environment variable for one scope and restores the old value afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vexo::test {

class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, const char* value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str())) {
            previous_ = old;
        }
        if (value) {
            ::setenv(name_.c_str(), value, 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvironmentOverride()
    {
        if (previous_) {
            ::setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Points the data folder (and with it the home Trash and the maker's folder) at `path`.
class ScopedDataHome : public EnvironmentOverride {
public:
    explicit ScopedDataHome(const std::string& path) : EnvironmentOverride("XDG_DATA_HOME", path.c_str()) {}
};

} // namespace vexo::test
