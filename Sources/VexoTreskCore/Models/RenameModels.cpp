/*
 * Gives the batch rename's case modes their labels, converts its rule to and from JSON, and
 * decides whether a preview row really renames its file. The JSON keys match the rule's members
 * one to one: toJson writes each, and fromJson requires each. A new member therefore needs both
 * functions changed together.
 */
#include "VexoTreskCore/Models/RenameModels.h"

#include "VexoKit/Localization/CanonicalText.h"
#include "VexoKit/Localization/VexoText.h"
#include "VexoTreskCore/Models/FileURL.h"

namespace json = vexo::json;

namespace {

BatchRenameCaseMode requireCaseMode(const json::Value& object)
{
    const std::string raw = json::requireString(object, "caseMode");
    if (const auto mode = fromRawValue<BatchRenameCaseMode>(raw)) {
        return *mode;
    }
    // A string that matches no raw value throws with the text quoted, so a saved rule never falls
    // back to a default mode.
    throw json::TypeError("caseMode: unknown value \"" + raw + "\"");
}

} // namespace

std::string label(BatchRenameCaseMode mode, VexoLanguage language)
{
    switch (mode) {
    case BatchRenameCaseMode::unchanged:
        return vexoText("Keep Case", "Harf Büyüklüğünü Koru", language);
    case BatchRenameCaseMode::lowercase:
        return vexoText("lowercase", "küçük harf", language);
    case BatchRenameCaseMode::uppercase:
        return vexoText("UPPERCASE", "BÜYÜK HARF", language);
    case BatchRenameCaseMode::titleCase:
        return vexoText("Title Case", "Başlık Düzeni", language);
    case BatchRenameCaseMode::snakeCase:
        // These three labels are identical in both languages and bypass vexoText.
        return "snake_case";
    case BatchRenameCaseMode::kebabCase:
        return "kebab-case";
    case BatchRenameCaseMode::camelCase:
        return "camelCase";
    case BatchRenameCaseMode::asciiSlug:
        return vexoText("ASCII Slug (TR→EN)", "ASCII Slug (TR→EN)", language);
    }
    // Reached only for a mode outside the enumeration.
    return {};
}

json::Value BatchRenameRule::toJson() const
{
    return json::Value{
        {"findText", findText},
        {"replaceText", replaceText},
        {"useRegex", useRegex},
        {"caseSensitive", caseSensitive},
        {"prefix", prefix},
        {"suffix", suffix},
        {"templatePattern", templatePattern},
        {"useTemplate", useTemplate},
        {"caseMode", enumToJson(caseMode)},
        {"counterStart", counterStart},
        {"counterStep", counterStep},
        {"counterPadding", counterPadding},
        {"includeExtension", includeExtension},
        {"newExtension", newExtension},
    };
}

// The list binds to members by position. Swapping two neighbouring strings or bools would still
// compile but fill the wrong fields. The first missing or mistyped key, taken in this order, is
// the one reported.
BatchRenameRule BatchRenameRule::fromJson(const json::Value& value)
{
    // Braced initialisation reads the keys in member order.
    return BatchRenameRule{
        json::requireString(value, "findText"),
        json::requireString(value, "replaceText"),
        json::requireBool(value, "useRegex"),
        json::requireBool(value, "caseSensitive"),
        json::requireString(value, "prefix"),
        json::requireString(value, "suffix"),
        json::requireString(value, "templatePattern"),
        json::requireBool(value, "useTemplate"),
        requireCaseMode(value),
        json::requireInt(value, "counterStart"),
        json::requireInt(value, "counterStep"),
        json::requireInt(value, "counterPadding"),
        json::requireBool(value, "includeExtension"),
        json::requireString(value, "newExtension"),
    };
}

// id_ is initialised from originalURL before the move into originalURL_ takes it.
BatchRenamePreviewItem::BatchRenamePreviewItem(std::string originalURL, std::string originalName,
                                               std::string proposedName, bool hasConflict,
                                               std::optional<std::string> conflictReason)
    : id_(FileURL::path(originalURL))
    , originalURL_(std::move(originalURL))
    , originalName_(std::move(originalName))
    , proposedName_(std::move(proposedName))
    , hasConflict_(hasConflict)
    , conflictReason_(std::move(conflictReason))
{
}

bool BatchRenamePreviewItem::isChanged() const
{
    // Byte-equal names are unchanged without building canonical keys.
    if (proposedName_ == originalName_) {
        return false;
    }
    std::string proposedStorage;
    std::string originalStorage;
    // Each call gets its own storage string, which stays alive through the comparison. For
    // example, a precomposed é against e plus a combining accent gives equal keys, so the row is
    // unchanged, while Readme against README is changed.
    return vexo::localization::canonicalKey(proposedName_, proposedStorage)
        != vexo::localization::canonicalKey(originalName_, originalStorage);
}
