// The batch rename's rule, its case modes and the rows of its preview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Json.h"
#include "VexoKit/Utilities/RawValueEnum.h"

enum class BatchRenameCaseMode { unchanged, lowercase, uppercase, titleCase, snakeCase, kebabCase, camelCase, asciiSlug };

template <>
struct RawValueTable<BatchRenameCaseMode> {
    static constexpr std::pair<BatchRenameCaseMode, std::string_view> entries[] = {
        {BatchRenameCaseMode::unchanged, "unchanged"}, {BatchRenameCaseMode::lowercase, "lowercase"},
        {BatchRenameCaseMode::uppercase, "uppercase"}, {BatchRenameCaseMode::titleCase, "titleCase"},
        {BatchRenameCaseMode::snakeCase, "snakeCase"}, {BatchRenameCaseMode::kebabCase, "kebabCase"},
        {BatchRenameCaseMode::camelCase, "camelCase"}, {BatchRenameCaseMode::asciiSlug, "asciiSlug"},
    };
};

inline std::string id(BatchRenameCaseMode mode) { return rawValue(mode); }
// snake_case, kebab-case and camelCase show what they do, so they are never translated.
std::string label(BatchRenameCaseMode mode, VexoLanguage language);

// The user's rule; the rename engine decides what each member means. No member has a default, so a rule
// built with one left out draws a missing-initialiser warning.
struct BatchRenameRule {
    std::string findText;
    // With useRegex, a replacement template ($1 …).
    std::string replaceText;
    bool useRegex;
    bool caseSensitive;
    std::string prefix;
    std::string suffix;
    // Tokens {name}, {ext}, {n}, {date}, {today}, {parent}.
    std::string templatePattern;
    bool useTemplate;
    BatchRenameCaseMode caseMode;
    std::int64_t counterStart;
    std::int64_t counterStep;
    std::int64_t counterPadding;
    bool includeExtension;
    std::string newExtension;

    // All fourteen keys, empty texts included.
    vexo::json::Value toJson() const;
    // Every key required, none null, each of its exact JSON type; extra keys are ignored.
    // Throws vexo::json::TypeError.
    static BatchRenameRule fromJson(const vexo::json::Value& value);

    friend bool operator==(const BatchRenameRule&, const BatchRenameRule&) = default;
};

// One row of the preview: a target's current name and the one the rule gives it.
class BatchRenamePreviewItem {
public:
    BatchRenamePreviewItem(std::string originalURL, std::string originalName, std::string proposedName,
                           bool hasConflict, std::optional<std::string> conflictReason);

    // The path of originalURL: two rows for the same file share it.
    const std::string& id() const { return id_; }
    const std::string& originalURL() const { return originalURL_; }
    const std::string& originalName() const { return originalName_; }
    const std::string& proposedName() const { return proposedName_; }
    bool hasConflict() const { return hasConflict_; }
    // In the user's language; present exactly when hasConflict is.
    const std::optional<std::string>& conflictReason() const { return conflictReason_; }

    // Letter case counts; composed and decomposed spellings of the same letters do not.
    bool isChanged() const;

    friend bool operator==(const BatchRenamePreviewItem&, const BatchRenamePreviewItem&) = default;

private:
    std::string id_;
    std::string originalURL_;
    std::string originalName_;
    std::string proposedName_;
    bool hasConflict_;
    std::optional<std::string> conflictReason_;
};
