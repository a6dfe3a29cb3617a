// The 37 interface languages of the suite: tags, names, writing direction and tag matching.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VexoKit/Platform/Json.h"

// Declaration order is the order of allCases().
enum class VexoLanguage : std::uint8_t {
    ar, az, bg, ca, cs, da, de, el, en, es, fa, fi, fr, he, hi, hr, hu, id, it, ja, ko, ms, nb, nl, pl,
    ptBR, ptPT, ro, ru, sk, sv, th, tr, uk, vi, zhHans, zhHant,
};

namespace VexoLanguages {

inline constexpr std::size_t kCount = 37;

const std::vector<VexoLanguage>& allCases();
// allCases() ordered by English name with the current locale's case-insensitive collation (stable).
std::vector<VexoLanguage> sortedCases();

// The tag: "de", "pt-BR", "zh-Hant" …
std::string rawValue(VexoLanguage language);
std::string id(VexoLanguage language);
// Exact tag, letter case counting: "pt-BR" yes, "pt-br" no.
std::optional<VexoLanguage> fromRawValue(std::string_view raw);

std::string nativeName(VexoLanguage language);
std::string englishName(VexoLanguage language);
// "English" for en; otherwise the native name followed by the English one in brackets: "Deutsch (German)".
std::string displayName(VexoLanguage language);
// "DE", "EN" …; "PT" for ptBR, "PT-PT" for ptPT, "ZH" for zhHans, "ZH-TW" for zhHant.
std::string shortCode(VexoLanguage language);
bool isRTL(VexoLanguage language);
// ptBR for ptPT, zhHans for zhHant; nothing for the others.
std::optional<VexoLanguage> fallbackParent(VexoLanguage language);
// The ICU locale of the tag ("pt_BR", "zh_Hans"), for collation and formatting in that language.
std::string localeIdentifier(VexoLanguage language);

// The first of the system's preferred languages (vexo::locale::preferredLanguages) that match() maps,
// else en. Read afresh on every call, so a change of the session's languages shows at once.
VexoLanguage systemResolved();

// Maps a system or BCP-47 tag ("de_CH", "zh-TW", "iw-IL", "nn-NO" …) to a language; nothing when none fits.
std::optional<VexoLanguage> match(std::string_view tag);
// The first tag of the list that match() maps, else en.
VexoLanguage resolve(const std::vector<std::string>& tags);

// JSON form: the tag as one string. Decoding never fails: blanks are trimmed, tags are matched
// leniently, and "system", an empty text, an unknown tag or a value that is not a text give
// the system-resolved language.
vexo::json::Value toJson(VexoLanguage language);
VexoLanguage fromJson(const vexo::json::Value& value);

} // namespace VexoLanguages
