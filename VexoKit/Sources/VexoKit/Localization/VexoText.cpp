/*
 * Forwards each text lookup to the shared localization store's resolve, passing the key first.
 */
#include "VexoKit/Localization/VexoText.h"

#include "VexoKit/Localization/VexoLocalizationStore.h"

std::string vexoText(std::string_view en, std::string_view tr, std::optional<std::string_view> key,
                     VexoLanguage language)
{
    return VexoLocalizationStore::shared().resolve(key, en, tr, language);
}
