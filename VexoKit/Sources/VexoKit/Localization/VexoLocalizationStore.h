// Finds, merges and caches the language packs, holds the custom overrides and answers text lookups.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Localization/SnapshotDomain.h"
#include "VexoKit/Localization/VexoLanguage.h"

namespace vexo::localization {
class LoadedLanguageCatalog;
}

// Thread-safe. Lookups read immutable catalogs and overrides published atomically and take no lock;
// the lock guards the folder list and the publication of new catalogs and overrides.
class VexoLocalizationStore {
public:
    // The process-wide store, with no registered folders.
    static VexoLocalizationStore& shared();

    // A store whose registered folders are `searchDirectories`, the first taking precedence.
    explicit VexoLocalizationStore(std::vector<std::string> searchDirectories = {});
    ~VexoLocalizationStore();
    VexoLocalizationStore(const VexoLocalizationStore&) = delete;
    VexoLocalizationStore& operator=(const VexoLocalizationStore&) = delete;

    // <maker folder>/Localizations, shared by every suite application.
    static std::string sharedSuiteLocalizationsDirectory();
    // The user's own packs: <maker folder>/Localizations/Custom.
    static std::string customLanguagePacksDirectory();

    // The packs that come with the program: "Localizations" in its resources folder and, in debug builds,
    // the kit's source folder Resources/Localizations. Tests and embedding applications may put other
    // folders in their place; an empty text leaves that folder out.
    struct ProgramFolders {
        std::string resourcesLocalizations;
        std::string developmentLocalizations;
        static ProgramFolders standard();
    };
    // Nothing restores the standard folders. Empties the catalog cache.
    void setProgramFolders(std::optional<ProgramFolders> folders);

    // Every folder searched, highest precedence first: registered ones (latest first), the custom
    // folder, the program's resources, the shared suite folder, the development folder.
    std::vector<std::string> candidateDirectories() const;

    // Loads the language's catalog now, so the first lookup does not read disk. Nothing for en and tr.
    void preloadIfNeeded(VexoLanguage language);

    // The text lookup: a custom override (by key, then by the English text) for every language; en gives
    // the English text; tr the Turkish one unless empty; other languages their catalog (pt-PT and
    // zh-Hant then that of pt-BR or zh-Hans), and the English text when nothing fits.
    std::string resolve(std::optional<std::string_view> key, std::string_view en, std::string_view tr,
                        VexoLanguage language) const;
    // Whether the language has texts of its own: en and tr always, another language when a pack for it (or
    // for its fallback parent) was found.
    bool hasTexts(VexoLanguage language) const;
    std::string string(std::string_view key, std::string_view en, std::string_view tr, VexoLanguage language) const
    {
        return resolve(key, en, tr, language);
    }

    // Puts the folder in front of the registered ones (unless already registered) and empties the cache.
    void registerSearchDirectory(const std::string& folder);
    // Replaces the custom overrides with the file's entries (a flat object, or a pack's strings).
    // Throws VexoLocalizationPackError and leaves the overrides as they were.
    void loadJSONPack(const std::string& path);
    void clearCustomPack();
    // Empties the catalog cache: every language is read from disk again on its next use.
    void reloadCatalogs();

private:
    struct Overrides;
    using Catalog = vexo::localization::LoadedLanguageCatalog;
    using ReadSection = vexo::localization::SnapshotDomain::ReadSection;

    // The cached catalog, else one loaded now (kept alive by `loaded`); valid while `section` is open.
    const Catalog* catalog(VexoLanguage language, const ReadSection& section,
                           std::shared_ptr<const Catalog>& loaded) const;
    std::optional<std::string> overrideFor(const ReadSection& section, std::optional<std::string_view> key,
                                           std::string_view en) const;
    std::vector<std::string> candidateDirectoriesLocked() const;
    void emptyCacheLocked();

    mutable std::mutex mutex_;
    std::vector<std::string> extraSearchDirectories_;
    std::optional<ProgramFolders> programFolders_;
    // Bumped whenever the cache is emptied, so a load that started before cannot store stale texts.
    std::uint64_t generation_ = 0;

    mutable vexo::localization::SnapshotDomain snapshots_;
    mutable std::array<vexo::localization::SnapshotDomain::Cell<Catalog>, VexoLanguages::kCount> catalogs_;
    vexo::localization::SnapshotDomain::Cell<Overrides> overrides_;
};
