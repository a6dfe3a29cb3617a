/*
 * Merges three sources into one sorted list of model rows: the built-in managed entries, models on
 * local servers that no catalog entry claims, and the catalog's models. A shared set of
 * lower-cased keys, filled in that order, drops later rows that repeat an earlier key, so the
 * first source to claim a name wins. Each row's sort priority comes from its band plus, for
 * catalog rows, the catalog's sortOrder. The bands are managed 0 to 2, local-only from 10,
 * installed catalog models 20, cloud 100 and uninstalled local 200. Rows of equal priority are
 * ordered by collation keys of their display names.
 */
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "VexoKit/Localization/VexoText.h"

namespace VexoUnifiedCatalogBuilder {

namespace {

// A built-in managed model. A null nameEN means managedName supplies an untranslated name, and the
// context and capability fields are used only when the catalog has no spec for apiId.
struct ManagedEntry {
    const char* apiId;
    const char* nameEN;
    const char* nameTR;
    bool isAuto;
    std::int64_t contextWindow;
    bool vision;
    bool reasoning;
    const char* summaryEN;
    const char* summaryTR;
    std::vector<std::string> tags;
    std::int64_t order;
};

const std::vector<ManagedEntry>& managedEntries()
{
    // Built once on first use and handed out by reference; order becomes each managed row's sort
    // priority.
    static const std::vector<ManagedEntry> entries{
        {"vexora-auto", "Vexora Auto (Smart Cost Router)", "Vexora Auto (Akıllı Maliyet Yönlendirici)", true, 200000,
         true, true,
         "Automatically routes each prompt to the best price/quality model on your shared Vexora Credits.",
         "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir.",
         {"vexora", "auto", "router", "smart", "credits", "recommended"}, 0},
        {"vexora-agent-pro", nullptr, nullptr, false, 200000, true, true,
         "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
         "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model.",
         {"vexora", "agent", "pro", "coding", "vision", "tools"}, 1},
        {"vexora-doc-fast", nullptr, nullptr, false, 128000, true, false,
         "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
         "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.",
         {"vexora", "fast", "doc", "summary", "cheap"}, 2},
    };
    return entries;
}

// The two names that are the same in every language.
std::string managedName(const ManagedEntry& entry, VexoLanguage language)
{
    if (entry.nameEN) {
        return vexoText(entry.nameEN, entry.nameTR, language);
    }
    // Any entry without nameEN other than vexora-agent-pro gets the Doc Fast name.
    return std::string(entry.apiId) == "vexora-agent-pro" ? "Vexora Agent Pro" : "Vexora Doc Fast";
}

std::string lower(std::string_view text) { return VexoUnifiedModelSearchKeys::lowered(text); }

// What model(idOrAlias:) of the document finds for each managed name, in one pass over the catalog: the first
// model, in document order, whose id, API name or an alias equals the name in lower case.
std::vector<std::optional<VexoAIModelSpec>> managedSpecs(const VexoAIModelCatalogDocument& document)
{
    const auto& entries = managedEntries();
    std::vector<std::optional<VexoAIModelSpec>> found(entries.size());
    std::size_t missing = entries.size();
    for (const auto& spec : document.models) {
        if (missing == 0) {
            break;
        }
        std::vector<std::string> names{lower(spec.id), lower(spec.apiModelId)};
        for (const auto& alias : spec.aliases) {
            names.push_back(lower(alias));
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Each entry keeps the first spec it matches; apiId is compared as written against
            // lowered names, so it only matches while written in lower case.
            if (!found[i] && std::find(names.begin(), names.end(), entries[i].apiId) != names.end()) {
                found[i] = spec;
                --missing;
            }
        }
    }
    return found;
}

std::string providerModelKey(std::string_view providerId, std::string_view apiModelId)
{
    // Example: provider "Ollama" and model "Llama3:8B" give "ollama:llama3:8b"; both parts are
    // lowered so keys agree whatever case each source uses.
    return lower(providerId) + ":" + lower(apiModelId);
}

// Sort keys of the process locale's collator at secondary strength (letter case ignored, accents count),
// so the sort compares bytes; empty keys (no collator) leave equal priorities in append order.
std::vector<std::string> collationKeys(const std::vector<VexoUnifiedModelRowItem>& rows)
{
    std::vector<std::string> keys(rows.size());
    UErrorCode status = U_ZERO_ERROR;
    // The C locale names no language, and ICU's collation for it orders by code point, letter case first:
    // the root collation is the neutral order for it.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX") {
        locale = icu::Locale::getRoot();
    }
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        return keys;
    }
    // Secondary strength makes keys differ for accents but not for letter case, so "gpt" and "GPT"
    // get equal keys and keep their append order.
    collator->setStrength(icu::Collator::SECONDARY);
    std::vector<uint8_t> buffer(256);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const icu::UnicodeString name = icu::UnicodeString::fromUTF8(rows[i].displayName);
        // getSortKey returns the full length it needs even when the buffer is too small; the
        // buffer is grown to that length, the key taken again, and the larger buffer kept for
        // later rows.
        int32_t length = collator->getSortKey(name, buffer.data(), static_cast<int32_t>(buffer.size()));
        if (length > static_cast<int32_t>(buffer.size())) {
            buffer.resize(static_cast<std::size_t>(length));
            length = collator->getSortKey(name, buffer.data(), length);
        }
        // The key ends with its terminating zero byte, which is left out.
        keys[i].assign(reinterpret_cast<const char*>(buffer.data()),
                       static_cast<std::size_t>(std::max<int32_t>(length - 1, 0)));
    }
    return keys;
}

} // namespace

double hostMemoryGB()
{
    // A missing or unreadable file yields no lines and falls through to 0.
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemTotal:", 0) != 0) {
            continue;
        }
        // The value starts after the nine characters of "MemTotal:" and any spaces; a line with
        // nothing after them gives 0.
        std::size_t at = line.find_first_not_of(' ', 9);
        if (at == std::string::npos) {
            return 0;
        }
        std::uint64_t kibibytes = 0;
        // from_chars reads the leading digits and stops at the first non-digit, such as the space
        // before the unit; the end pointer is not needed.
        const auto [end, error] = std::from_chars(line.data() + at, line.data() + line.size(), kibibytes);
        (void)end;
        // Example: 16777216 KiB times 1024 is 17179869184 bytes, and dividing by 2^30 gives 16
        // GiB; no digits, or a value too large for 64 bits, gives 0.
        return error == std::errc() ? static_cast<double>(kibibytes) * 1024.0 / 1073741824.0 : 0;
    }
    return 0;
}

std::vector<VexoUnifiedModelRowItem> buildRows(const VexoAIModelCatalogDocument& document,
                                               const std::vector<VexoAIDiscoveredLocalModel>& discoveredLocal,
                                               VexoLanguage language, double hostRamGB)
{
    std::vector<VexoUnifiedModelRowItem> rows;
    rows.reserve(3 + discoveredLocal.size() + document.models.size());
    // Keys already taken: managed API ids and row ids, then the provider:model keys of local-only
    // and catalog rows.
    std::unordered_set<std::string> seen;

    const auto specs = managedSpecs(document);
    for (std::size_t managedIndex = 0; managedIndex < managedEntries().size(); ++managedIndex) {
        const ManagedEntry& entry = managedEntries()[managedIndex];
        const std::optional<VexoAIModelSpec>& spec = specs[managedIndex];
        VexoUnifiedModelRowItem row;
        row.id = std::string("vexora/") + entry.apiId;
        row.apiModelId = entry.apiId;
        row.displayName = managedName(entry, language);
        row.providerId = "vexora";
        row.vendor = "Vexora";
        row.isVexoraManaged = true;
        row.isManagedAutoRouter = entry.isAuto;
        // A catalog spec found for the managed id overrides the built-in context window and
        // capabilities; without one, tools default to true.
        row.contextWindow = spec ? spec->contextWindow : entry.contextWindow;
        // The router's price depends on the model it picks: the catalog's figure would mislead.
        if (!entry.isAuto && spec) {
            row.pricing = spec->pricing;
        }
        row.ramFit = VexoAIRamFit::cloud;
        row.supportsVision = spec ? spec->capabilities.vision : entry.vision;
        row.supportsReasoning = spec ? spec->capabilities.reasoning : entry.reasoning;
        row.supportsTools = spec ? spec->capabilities.toolCalling : true;
        row.summaryText = vexoText(entry.summaryEN, entry.summaryTR, language);
        row.tags = entry.tags;
        row.sortPriority = entry.order;
        // Both the bare id and the "vexora/" form are recorded, so a vexora-provider catalog model
        // with either as its API name is skipped below.
        seen.insert(lower(entry.apiId));
        seen.insert(lower(row.id));
        rows.push_back(std::move(row));
    }

    // Two lookups for matching catalog models to installed ones; a later local model with the same
    // key replaces an earlier one in either map.
    std::unordered_map<std::string, const VexoAIDiscoveredLocalModel*> byCatalogId;
    std::unordered_map<std::string, const VexoAIDiscoveredLocalModel*> byProviderModel;
    for (const auto& model : discoveredLocal) {
        if (model.catalogMatch) {
            byCatalogId[lower(model.catalogMatch->id)] = &model;
        }
        byProviderModel[providerModelKey(model.providerId, model.apiModelId)] = &model;
        // The bare lowered API name is stored too, so that the Ollama-tag lookup below, which has
        // no provider prefix, can find the model.
        byProviderModel[lower(model.apiModelId)] = &model;
    }

    for (std::size_t index = 0; index < discoveredLocal.size(); ++index) {
        const auto& model = discoveredLocal[index];
        // Models already tied to a catalog entry appear through that entry instead, as an
        // installed catalog row.
        if (model.catalogMatch) {
            continue;
        }
        // Only the first local model with a given provider:model key becomes a row; its key also
        // stops a catalog model with the same key from adding a second row.
        if (!seen.insert(providerModelKey(model.providerId, model.apiModelId)).second) {
            continue;
        }
        const bool ollama = model.providerId == "ollama";
        VexoUnifiedModelRowItem row;
        row.id = model.id;
        row.apiModelId = model.apiModelId;
        row.displayName = model.displayName;
        row.providerId = model.providerId;
        row.vendor = ollama ? "Ollama" : "LM Studio";
        row.isLocal = true;
        row.isInstalledLocally = true;
        row.localSizeBytes = model.sizeBytes;
        // An installed model is marked comfortable without any RAM check.
        row.ramFit = VexoAIRamFit::comfortable;
        row.supportsTools = true;
        row.summaryText = vexoText("Installed locally on this computer (" + model.providerId + "). 100% offline.",
                                   "Bu bilgisayarda yerel olarak kurulu (" + model.providerId + "). %100 çevrimdışı.",
                                   language);
        row.tags = {"local", "installed", model.providerId};
        // Example: the third local model gets 12, so local-only rows keep their discovery order
        // among themselves.
        row.sortPriority = 10 + static_cast<std::int64_t>(index);
        if (ollama) {
            row.ollamaTag = model.apiModelId;
        }
        rows.push_back(std::move(row));
    }

    for (const auto& spec : document.models) {
        const bool managedProvider = lower(spec.providerId) == "vexora";
        // A vexora-provider catalog model whose API name matches a managed id is left out, since
        // the managed row stands for it.
        if (managedProvider && seen.contains(lower(spec.apiModelId))) {
            continue;
        }
        const std::string key = providerModelKey(spec.providerId, spec.apiModelId);
        if (!seen.insert(key).second) {
            continue;
        }
        const VexoAIDiscoveredLocalModel* match = nullptr;
        // Lookup order: the catalog id against local models' catalog matches, then the
        // provider:model key, then the spec's Ollama tag against bare API names; the first hit
        // counts.
        if (!discoveredLocal.empty()) {
            const auto find = [&](const std::unordered_map<std::string, const VexoAIDiscoveredLocalModel*>& index,
                                  const std::string& wanted) {
                const auto found = index.find(wanted);
                return found == index.end() ? nullptr : found->second;
            };
            match = find(byCatalogId, lower(spec.id));
            if (!match) {
                match = find(byProviderModel, key);
            }
            if (!match && spec.localSpecs && spec.localSpecs->ollamaTag) {
                match = find(byProviderModel, lower(*spec.localSpecs->ollamaTag));
            }
        }
        const bool isLocal = lower(spec.deployment) == "local";
        // Example: a cloud model with sortOrder 5 gets 105, the same model installed locally 25,
        // and an uninstalled local model 205.
        const std::int64_t base = match ? 20 : (isLocal ? 200 : 100);

        VexoUnifiedModelRowItem row;
        row.id = spec.id;
        row.apiModelId = spec.apiModelId;
        row.displayName = spec.displayName;
        row.providerId = spec.providerId;
        row.vendor = spec.vendor;
        row.contextWindow = spec.contextWindow;
        row.isVexoraManaged = managedProvider;
        row.isLocal = isLocal;
        row.isInstalledLocally = match != nullptr;
        row.pricing = spec.pricing;
        if (spec.localSpecs) {
            row.minRamGb = spec.localSpecs->minRamGb;
            row.recommendedRamGb = spec.localSpecs->recommendedRamGb;
            row.ollamaTag = spec.localSpecs->ollamaTag;
        }
        if (match) {
            row.localSizeBytes = match->sizeBytes;
        }
        // A catalog model's own rule gives cloud for every model that is not local; asking it only for local ones
        // spares a case mapping per catalog model.
        row.ramFit = isLocal ? spec.ramFit(hostRamGB) : VexoAIRamFit::cloud;
        row.supportsVision = spec.capabilities.vision;
        row.supportsReasoning = spec.capabilities.reasoning;
        row.supportsTools = spec.capabilities.toolCalling;
        row.summaryText = spec.summary.resolved(language);
        row.tags = spec.tags;
        // The family is appended as a tag so that a search for it finds the row.
        row.tags.push_back(spec.family);
        // A catalog's sortOrder is untrusted: at the ends of the range it saturates instead of wrapping.
        if (__builtin_add_overflow(base, spec.sortOrder, &row.sortPriority)) {
            row.sortPriority = spec.sortOrder < 0 ? INT64_MIN : INT64_MAX;
        }
        rows.push_back(std::move(row));
    }

    // Keys are computed once and indexed like the rows, so the comparator compares bytes instead
    // of collating strings on every comparison.
    const std::vector<std::string> keys = collationKeys(rows);
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indices are sorted and rows moved out afterwards, so each row is moved once; stable_sort
    // keeps append order where both priority and key tie.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (rows[a].sortPriority != rows[b].sortPriority) {
            return rows[a].sortPriority < rows[b].sortPriority;
        }
        return keys[a] < keys[b];
    });
    std::vector<VexoUnifiedModelRowItem> sorted;
    sorted.reserve(rows.size());
    for (const std::size_t i : order) {
        sorted.push_back(std::move(rows[i]));
    }
    return sorted;
}

} // namespace VexoUnifiedCatalogBuilder
