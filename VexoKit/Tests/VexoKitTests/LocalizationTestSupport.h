// Helpers shared by the localization tests: scoped environment changes, a session whose languages,
// defaults and pack folders all live in one temporary folder, and hand-made LZFSE files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLocalizationStore.h"

namespace vexo::test {

// Sets (or, with nullptr, unsets) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv()
    {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The session's preferred languages as the locale variables give them; LC_ALL and LC_MESSAGES unset.
class ScopedSystemLanguages {
public:
    ScopedSystemLanguages(const char* language, const char* lang)
        : language_("LANGUAGE", language), all_("LC_ALL", nullptr), messages_("LC_MESSAGES", nullptr), lang_("LANG", lang)
    {
    }

private:
    ScopedEnv language_;
    ScopedEnv all_;
    ScopedEnv messages_;
    ScopedEnv lang_;
};

// One LZFSE stream holding `bytes` in a single uncompressed block.
inline std::string rawLzfse(std::string_view bytes)
{
    std::string stream = "bvx-";
    const auto size = static_cast<std::uint32_t>(bytes.size());
    for (int shift = 0; shift < 32; shift += 8) {
        stream += static_cast<char>((size >> shift) & 0xFFu);
    }
    stream += bytes;
    stream += "bvx$";
    return stream;
}

inline std::string fixture(std::string_view relative)
{
    return std::string(VEXO_TEST_FIXTURES_DIR) + "/" + std::string(relative);
}

// Data, config and program folders inside one temporary folder, and the system's language set to
// `systemLanguage`; the shared store is pointed at these folders and emptied, and put back afterwards.
class LocalizationSandbox {
public:
    explicit LocalizationSandbox(const char* systemLanguage = "fr")
        : data_("XDG_DATA_HOME", (dir_ / "data").c_str())
        , config_("XDG_CONFIG_HOME", (dir_ / "config").c_str())
        , resources_("VEXOTRESK_RESOURCES_DIR", (dir_ / "resources").c_str())
        , languages_(systemLanguage, nullptr)
    {
        VexoLocalizationStore::shared().setProgramFolders(programFolders());
        VexoLocalizationStore::shared().clearCustomPack();
    }
    ~LocalizationSandbox()
    {
        VexoLocalizationStore::shared().clearCustomPack();
        VexoLocalizationStore::shared().setProgramFolders(std::nullopt);
    }
    LocalizationSandbox(const LocalizationSandbox&) = delete;
    LocalizationSandbox& operator=(const LocalizationSandbox&) = delete;

    const TestDir& dir() const { return dir_; }
    VexoLocalizationStore::ProgramFolders programFolders() const
    {
        return {dir_ / "resources/Localizations", dir_ / "development/Localizations"};
    }
    std::string sharedFolder() const { return dir_ / "data/Vexora/Localizations"; }
    std::string customFolder() const { return dir_ / "data/Vexora/Localizations/Custom"; }
    std::string resourcesFolder() const { return dir_ / "resources/Localizations"; }
    std::string developmentFolder() const { return dir_ / "development/Localizations"; }

    // Writes a file at an absolute path inside the sandbox.
    std::string write(const std::string& path, std::string_view contents) const
    {
        return dir_.makeFile(path.substr(dir_.path().size() + 1), contents);
    }

private:
    TestDir dir_;
    ScopedEnv data_;
    ScopedEnv config_;
    ScopedEnv resources_;
    ScopedSystemLanguages languages_;
};

} // namespace vexo::test
