/*
 * Holds the process's translated texts: for each language it merges pack files from an ordered
 * folder list into one catalog, caches it per language and layers custom overrides on top. Lookups
 * open a snapshot read section and read the per-language cells and the override cell without
 * locking, while writers publish new values or null under mutex_. catalog() loads on a miss
 * outside the lock and publishes only when generation_ is unchanged; setProgramFolders,
 * registerSearchDirectory and reloadCatalogs bump it through emptyCacheLocked, so a load begun
 * earlier never lands in the cache. loadCatalogFromDisk applies the folder precedence by walking
 * candidateDirectoriesLocked's list backwards.
 */
#include "VexoKit/Localization/VexoLocalizationStore.h"

#include <algorithm>
#include <map>
#include <sys/stat.h>

#include "VexoKit/Localization/CanonicalText.h"
#include "VexoKit/Localization/LanguageCatalog.h"
#include "VexoKit/Localization/VexoLocalizationPack.h"
#include "VexoKit/Platform/BuildInfo.h"
#include "VexoKit/Platform/Paths.h"

using vexo::localization::LoadedLanguageCatalog;

struct VexoLocalizationStore::Overrides {
    // Keyed by canonicalKey of the source text or key, like the merged catalog maps.
    vexo::localization::TextMap texts;
};

namespace {

bool fileExists(const std::string& path)
{
    struct stat info{};
    // Any path stat can see counts, whatever its type.
    return stat(path.c_str(), &info) == 0;
}

// The kit's own source packs, four levels above this file; only debug builds look there.
std::string developmentPacksFolder()
{
#ifdef NDEBUG
    return {};
#else
    // A relative path cannot be climbed, so nothing is returned for it. Four erasures turn
    // /k/Sources/VexoKit/Localization/VexoLocalizationStore.cpp into /k, giving
    // /k/Resources/Localizations.
    std::string path = __FILE__;
    if (path.empty() || path.front() != '/') {
        return {};
    }
    for (int level = 0; level < 4; ++level) {
        path.erase(path.find_last_of('/'));
    }
    return path + "/Resources/Localizations";
#endif
}

// One folder's contribution to the merged maps. A usable compressed file hides the plain one beside it;
// a damaged one gives way to it.
void mergeFolder(const std::string& folder, const std::string& code, std::map<std::string, std::string>& strings,
                 std::map<std::string, std::string>& templates)
{
    // Keyed canonically, so a higher folder's entry replaces a lower one spelt in another normal form.
    const auto copyNonEmpty = [](const std::map<std::string, std::string>& from, std::map<std::string, std::string>& to) {
        for (const auto& [source, text] : from) {
            // Empty translations are skipped, so a blank entry in a higher folder leaves a lower
            // folder's text in place.
            if (!text.empty()) {
                to.insert_or_assign(vexo::localization::canonicalKey(source), text);
            }
        }
    };
    // The compressed name is tried first; the return after a usable file means the plain one
    // beside it is never read.
    for (const char* suffix : {".json.lzfse", ".json"}) {
        const std::string path = vexo::paths::join(folder, code + suffix);
        if (!fileExists(path)) {
            continue;
        }
        std::optional<vexo::json::Value> document;
        try {
            document = vexo::json::tryParse(VexoLocalizationPackFile::readDocument(path));
        } catch (const VexoLocalizationPackError&) {
            // An unreadable or undecompressible file is passed over and the next suffix is tried.
            continue;
        }
        if (!document) {
            continue;
        }
        try {
            const VexoLocalizationPack pack = VexoLocalizationPack::fromJson(*document);
            // A flat {"Open":"Öffnen"} also passes fromJson, as a pack whose maps are empty
            // because "Open" is no pack key, so empty maps fall through to the flat decoding
            // below.
            if (!pack.strings.empty() || !pack.templates.empty()) {
                copyNonEmpty(pack.strings, strings);
                copyNonEmpty(pack.templates, templates);
                return;
            }
        } catch (const vexo::json::TypeError&) {
            // not a pack object; it may still be a flat one
        }
        // A document that is neither form, such as a JSON array, contributes nothing and the loop
        // moves to the next suffix.
        if (auto flat = VexoLocalizationPackFile::decodeFlatObject(*document)) {
            copyNonEmpty(*flat, strings);
            return;
        }
    }
}

LoadedLanguageCatalog loadCatalogFromDisk(const std::string& code, const std::vector<std::string>& folders)
{
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> templates;
    // Lowest precedence first, so that every higher folder overwrites what the lower ones gave.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        mergeFolder(*folder, code, strings, templates);
    }
    if (strings.empty() && templates.empty()) {
        // No folder contributed anything, so a default-constructed catalog is returned rather than
        // one built from two empty maps.
        return {};
    }
    return LoadedLanguageCatalog(strings, templates);
}

} // namespace

VexoLocalizationStore& VexoLocalizationStore::shared()
{
    // Never destroyed: labels may still be looked up while other static objects are torn down.
    static VexoLocalizationStore* store = new VexoLocalizationStore();
    return *store;
}

VexoLocalizationStore::VexoLocalizationStore(std::vector<std::string> searchDirectories)
    : extraSearchDirectories_(std::move(searchDirectories))
{
}

VexoLocalizationStore::~VexoLocalizationStore() = default;

std::string VexoLocalizationStore::sharedSuiteLocalizationsDirectory()
{
    return vexo::paths::join(vexo::paths::makerDataFolder(), "Localizations");
}

std::string VexoLocalizationStore::customLanguagePacksDirectory()
{
    return vexo::paths::join(sharedSuiteLocalizationsDirectory(), "Custom");
}

VexoLocalizationStore::ProgramFolders VexoLocalizationStore::ProgramFolders::standard()
{
    // developmentPacksFolder is empty in release builds, and candidateDirectoriesLocked then
    // leaves it out.
    return {vexo::paths::join(vexo::buildinfo::resourcesDirectory(), "Localizations"), developmentPacksFolder()};
}

void VexoLocalizationStore::setProgramFolders(std::optional<ProgramFolders> folders)
{
    std::lock_guard lock(mutex_);
    // Passing std::nullopt makes candidateDirectoriesLocked use ProgramFolders::standard() again.
    programFolders_ = std::move(folders);
    emptyCacheLocked();
}

std::vector<std::string> VexoLocalizationStore::candidateDirectories() const
{
    std::lock_guard lock(mutex_);
    return candidateDirectoriesLocked();
}

std::vector<std::string> VexoLocalizationStore::candidateDirectoriesLocked() const
{
    // With no folders set, standard() is recomputed on each call.
    const ProgramFolders program = programFolders_ ? *programFolders_ : ProgramFolders::standard();
    // Registered folders come first, outranking all others; loadCatalogFromDisk applies this order
    // in reverse.
    std::vector<std::string> folders = extraSearchDirectories_;
    folders.push_back(customLanguagePacksDirectory());
    if (!program.resourcesLocalizations.empty()) {
        folders.push_back(program.resourcesLocalizations);
    }
    folders.push_back(sharedSuiteLocalizationsDirectory());
    if (!program.developmentLocalizations.empty()) {
        folders.push_back(program.developmentLocalizations);
    }
    return folders;
}

void VexoLocalizationStore::emptyCacheLocked()
{
    // Bumped under the same mutex that catalog() holds when comparing, so a load that read the old
    // value cannot publish after this returns.
    ++generation_;
    for (auto& cell : catalogs_) {
        // Publishing null makes the next read miss and reload; a reader already in an open section
        // keeps the catalog it got.
        cell.publish(snapshots_, nullptr);
    }
}

const VexoLocalizationStore::Catalog* VexoLocalizationStore::catalog(VexoLanguage language, const ReadSection& section,
                                                                     std::shared_ptr<const Catalog>& loaded) const
{
    // The enumerator's value indexes the array, whose size kCount is 37, one cell for each of the
    // 37 languages.
    auto& cell = catalogs_[static_cast<std::size_t>(language)];
    if (const Catalog* cached = cell.read(section)) {
        return cached;
    }
    std::uint64_t generation = 0;
    std::vector<std::string> folders;
    {
        std::lock_guard lock(mutex_);
        // Generation and folders are taken together, so the load uses the folder list of the
        // generation it is later compared with.
        generation = generation_;
        folders = candidateDirectoriesLocked();
    }
    // Read without the lock; two threads may load the same language, and either result will do.
    loaded = std::make_shared<const Catalog>(loadCatalogFromDisk(VexoLanguages::rawValue(language), folders));
    {
        std::lock_guard lock(mutex_);
        // When the cache was emptied during the load, this caller still gets the result but it is
        // not cached, and the next lookup loads again.
        if (generation == generation_) {
            cell.publish(snapshots_, loaded);
        }
    }
    // loaded keeps the catalog alive after return, since the cell may not hold it.
    return loaded.get();
}

void VexoLocalizationStore::preloadIfNeeded(VexoLanguage language)
{
    // resolve answers en and tr from its arguments and never reads a catalog for them, so nothing
    // is loaded.
    if (language != VexoLanguage::en && language != VexoLanguage::tr) {
        // catalog() requires an open section even though its result is discarded here.
        const ReadSection section(snapshots_);
        std::shared_ptr<const Catalog> loaded;
        catalog(language, section, loaded);
    }
}

std::optional<std::string> VexoLocalizationStore::overrideFor(const ReadSection& section,
                                                              std::optional<std::string_view> key,
                                                              std::string_view en) const
{
    const Overrides* overrides = overrides_.read(section);
    if (overrides == nullptr || overrides->texts.empty()) {
        return std::nullopt;
    }
    std::string storage;
    // The key is tried before the English text; an empty override counts as absent, so the search
    // goes on.
    for (const std::optional<std::string_view>& probe : {key, std::optional<std::string_view>(en)}) {
        if (!probe) {
            continue;
        }
        const auto found = overrides->texts.find(vexo::localization::canonicalKey(*probe, storage));
        if (found != overrides->texts.end() && !found->second.empty()) {
            return found->second;
        }
    }
    return std::nullopt;
}

std::string VexoLocalizationStore::resolve(std::optional<std::string_view> key, std::string_view en,
                                           std::string_view tr, VexoLanguage language) const
{
    const ReadSection section(snapshots_);
    // Checked before the language switch, so overrides apply to en and tr as well.
    if (auto overridden = overrideFor(section, key, en)) {
        return std::move(*overridden);
    }
    switch (language) {
    case VexoLanguage::en:
        return std::string(en);
    case VexoLanguage::tr:
        // An empty Turkish text falls back to the English one.
        return std::string(tr.empty() ? en : tr);
    default:
        break;
    }
    std::shared_ptr<const Catalog> loaded;
    // The parent lookup below reuses loaded, releasing this first catalog once its lookup is done.
    if (auto text = catalog(language, section, loaded)->lookup(key, en)) {
        return std::move(*text);
    }
    // For example, pt-PT with no entry asks pt-BR's catalog; zh-Hant asks zh-Hans's.
    if (auto parent = VexoLanguages::fallbackParent(language)) {
        if (auto text = catalog(*parent, section, loaded)->lookup(key, en)) {
            return std::move(*text);
        }
    }
    return std::string(en);
}

bool VexoLocalizationStore::hasTexts(VexoLanguage language) const
{
    if (language == VexoLanguage::en || language == VexoLanguage::tr) {
        return true;
    }
    const ReadSection section(snapshots_);
    std::shared_ptr<const Catalog> loaded;
    if (!catalog(language, section, loaded)->empty()) {
        return true;
    }
    const auto parent = VexoLanguages::fallbackParent(language);
    // Only pt-PT and zh-Hant have a parent, so for other languages an empty catalog gives false.
    return parent && !catalog(*parent, section, loaded)->empty();
}

void VexoLocalizationStore::registerSearchDirectory(const std::string& folder)
{
    std::lock_guard lock(mutex_);
    // A folder already registered keeps its place, yet the cache is emptied in both cases.
    if (std::find(extraSearchDirectories_.begin(), extraSearchDirectories_.end(), folder)
        == extraSearchDirectories_.end()) {
        extraSearchDirectories_.insert(extraSearchDirectories_.begin(), folder);
    }
    emptyCacheLocked();
}

void VexoLocalizationStore::loadJSONPack(const std::string& path)
{
    const std::string document = VexoLocalizationPackFile::readDocument(path);
    const auto parsed = vexo::json::tryParse(document);
    // tryParse gives nothing for text that is not JSON, reported as notDecodable.
    if (!parsed) {
        throw VexoLocalizationPackError(VexoLocalizationPackError::Kind::notDecodable, path, "not a JSON document");
    }
    std::map<std::string, std::string> texts;
    // The flat form is tried first; a pack object fails it because its strings member is not a
    // text, and then only that member is used, dropping templates.
    if (auto flat = VexoLocalizationPackFile::decodeFlatObject(*parsed)) {
        texts = std::move(*flat);
    } else {
        try {
            texts = VexoLocalizationPack::fromJson(*parsed).strings;
        } catch (const vexo::json::TypeError& error) {
            throw VexoLocalizationPackError(VexoLocalizationPackError::Kind::notDecodable, path, error.what());
        }
    }
    // Built before the lock, so any throw above leaves the current overrides untouched; two
    // sources with the same canonical key keep the later one in map order.
    auto overrides = std::make_shared<Overrides>();
    for (auto& [source, text] : texts) {
        overrides->texts.insert_or_assign(vexo::localization::canonicalKey(source), std::move(text));
    }
    std::lock_guard lock(mutex_);
    overrides_.publish(snapshots_, std::move(overrides));
}

void VexoLocalizationStore::clearCustomPack()
{
    std::lock_guard lock(mutex_);
    // Lookups then find no overrides and go straight to the catalogs.
    overrides_.publish(snapshots_, nullptr);
}

void VexoLocalizationStore::reloadCatalogs()
{
    std::lock_guard lock(mutex_);
    // Leaves the overrides and the folder list as they are.
    emptyCacheLocked();
}
