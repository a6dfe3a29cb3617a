/*
 * Maps each model-list filter category to its raw key and its English and Turkish chip titles
 * through one seven-row table, kRows. Every lookup by category indexes that table with the enum's
 * numeric value, while fromRawValue scans it from the top. allCases copies the table's categories
 * once into a static vector.
 */
#include "VexoKitUI/UI/Internal/VexoAIModelFilterCategory.h"

#include <array>

#include "VexoKit/Localization/VexoText.h"

namespace VexoAIModelFilterCategories {

namespace {

struct Row {
    VexoAIModelFilterCategory category;
    const char* raw;
    const char* en;
    const char* tr;
};

// Row order must match the enum's declaration order, because row() indexes by the enum value;
// swapping two rows would give a category another one's key and titles.
constexpr std::array<Row, 7> kRows{{
    {VexoAIModelFilterCategory::all, "all", "All", "Tümü"},
    {VexoAIModelFilterCategory::vexora, "vexora", "Vexora", "Vexora"},
    {VexoAIModelFilterCategory::cloud, "cloud", "Cloud", "Bulut"},
    {VexoAIModelFilterCategory::local, "local", "Local", "Yerel"},
    {VexoAIModelFilterCategory::installed, "installed", "Installed", "Yüklü"},
    {VexoAIModelFilterCategory::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
    {VexoAIModelFilterCategory::vision, "vision", "Vision", "Görsel"},
}};

const Row& row(VexoAIModelFilterCategory category) { return kRows[static_cast<std::size_t>(category)]; }

} // namespace

const std::vector<VexoAIModelFilterCategory>& allCases()
{
    // Built on the first call and kept, so every caller gets a reference to the same vector.
    static const std::vector<VexoAIModelFilterCategory> cases = [] {
        std::vector<VexoAIModelFilterCategory> made;
        for (const Row& entry : kRows) {
            made.push_back(entry.category);
        }
        return made;
    }();
    return cases;
}

std::string rawValue(VexoAIModelFilterCategory category) { return row(category).raw; }
std::string id(VexoAIModelFilterCategory category) { return row(category).raw; }

std::optional<VexoAIModelFilterCategory> fromRawValue(std::string_view raw)
{
    for (const Row& entry : kRows) {
        // Plain byte comparison, so "Cloud" or " cloud" matches nothing and yields nullopt.
        if (raw == entry.raw) {
            return entry.category;
        }
    }
    return std::nullopt;
}

std::string title(VexoAIModelFilterCategory category, VexoLanguage language)
{
    // A brand name: no language pack may translate it.
    if (category == VexoAIModelFilterCategory::vexora) {
        return "Vexora";
    }
    return vexoText(row(category).en, row(category).tr, language);
}

} // namespace VexoAIModelFilterCategories
