// The one text lookup behind every label: an English/Turkish pair resolved for a language.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VexoKit/Localization/VexoLanguage.h"

// English and Turkish come from the pair (an empty Turkish text gives the English one); the other
// languages from the shared store's language packs, keyed by `key` when given and by the English text,
// falling back to English. A custom override wins in every language. Never fails.
std::string vexoText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                     VexoLanguage language);

// The usual call: no key.
inline std::string vexoText(std::string_view en, std::string_view tr, VexoLanguage language)
{
    return vexoText(en, tr, std::nullopt, language);
}
