/*
 * Implements the verdict and sync-mode labels, the diff item's constructor, the report's counts
 * and the two gap queries. Each of the four counts makes its own linear pass over the report's
 * items through countItems, so it is recomputed on every call. The gap queries read only the
 * DirectoryScanGaps fields. mayHideItemsAt treats a root error, a reached entry cap or an
 * interruption as covering every path. Otherwise it matches unreadable folders as whole-component
 * prefixes of the path.
 */
#include "VexoTreskCore/Models/DiffModels.h"

#include <algorithm>
#include <initializer_list>

#include "VexoKit/Localization/VexoText.h"

namespace {

// Counts the items whose status is one of `statuses`. A status listed twice still counts each item
// once, since find stops at the first hit. No items gives 0.
std::int64_t countItems(const std::vector<DirectoryDiffItem>& items, std::initializer_list<DiffItemStatus> statuses)
{
    return std::count_if(items.begin(), items.end(), [&](const DirectoryDiffItem& item) {
        return std::find(statuses.begin(), statuses.end(), item.status()) != statuses.end();
    });
}

} // namespace

std::string label(DiffItemStatus status, VexoLanguage language)
{
    switch (status) {
    case DiffItemStatus::onlyLeft:
        return vexoText("Only Left", "Sadece Solda", language);
    case DiffItemStatus::onlyRight:
        return vexoText("Only Right", "Sadece Sağda", language);
    case DiffItemStatus::newerLeft:
        return vexoText("Left Newer", "Sol Daha Yeni", language);
    case DiffItemStatus::newerRight:
        return vexoText("Right Newer", "Sağ Daha Yeni", language);
    case DiffItemStatus::differentContent:
        return vexoText("Different", "Farklı İçerik", language);
    case DiffItemStatus::identical:
        return vexoText("Identical", "Aynı", language);
    }
    // Reached only for a value outside the named enumerators; it returns an empty string instead
    // of running off the end.
    return {};
}

std::string label(DirectorySyncMode mode, VexoLanguage language)
{
    switch (mode) {
    case DirectorySyncMode::leftToRight:
        return vexoText("Sync Left → Right", "Soldan → Sağa Eşitle", language);
    case DirectorySyncMode::rightToLeft:
        return vexoText("Sync Right → Left", "Sağdan → Sola Eşitle", language);
    case DirectorySyncMode::twoWayNewest:
        return vexoText("Two-Way (Keep Newer)", "Çift Yönlü (Yeni Olanı Koru)", language);
    case DirectorySyncMode::mirrorLeftToRight:
        return vexoText("Mirror Left → Right (Trash Extras)", "Aynala Sol → Sağ (Fazlaları Çöp'e At)", language);
    }
    return {};
}

// id_ is built from relativePath before relativePath_ moves from it. That holds only because id_
// is declared first, and members are initialised in declaration order.
DirectoryDiffItem::DirectoryDiffItem(std::string relativePath, bool isDirectory, std::optional<std::string> leftURL,
                                     std::optional<std::string> rightURL, std::optional<std::int64_t> leftSize,
                                     std::optional<std::int64_t> rightSize, std::optional<vexo::Date> leftModified,
                                     std::optional<vexo::Date> rightModified, DiffItemStatus status)
    : id_(relativePath)
    , relativePath_(std::move(relativePath))
    , isDirectory_(isDirectory)
    , leftURL_(std::move(leftURL))
    , rightURL_(std::move(rightURL))
    , leftSize_(leftSize)
    , rightSize_(rightSize)
    , leftModified_(leftModified)
    , rightModified_(rightModified)
    , status_(status)
{
}

std::int64_t DirectoryDiffReport::onlyLeftCount() const { return countItems(items, {DiffItemStatus::onlyLeft}); }

std::int64_t DirectoryDiffReport::onlyRightCount() const { return countItems(items, {DiffItemStatus::onlyRight}); }

std::int64_t DirectoryDiffReport::changedCount() const
{
    // With onlyLeft, onlyRight and identical counted by the other three methods, every status
    // falls in exactly one count, so the four add up to items.size().
    return countItems(items,
                      {DiffItemStatus::newerLeft, DiffItemStatus::newerRight, DiffItemStatus::differentContent});
}

std::int64_t DirectoryDiffReport::identicalCount() const { return countItems(items, {DiffItemStatus::identical}); }

bool DirectoryScanGaps::mayHideItemsAt(const std::string& relativePath) const
{
    // Any of these leaves no way to tell where the missing entries are, so every path may hide
    // items.
    if (rootError || reachedEntryCap || interrupted) {
        return true;
    }
    for (const auto& folder : unreadableFolders) {
        // The character after the prefix must be '/'. Folder "a/b" therefore covers "a/b" and
        // "a/b/c" but not "a/bc".
        if (relativePath == folder
            || (relativePath.size() > folder.size() && relativePath.compare(0, folder.size(), folder) == 0
                && relativePath[folder.size()] == '/')) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> DirectoryDiffReport::unreadablePaths() const
{
    std::vector<std::string> paths;
    // Joins with exactly one slash: "/x" + "y" gives "/x/y", and "/" + "y" gives "/y". An empty
    // root gives "/y".
    const auto below = [](const std::string& root, const std::string& relative) {
        return !root.empty() && root.back() == '/' ? root + relative : root + "/" + relative;
    };
    // A root error contributes the root itself, with nothing joined to it.
    if (leftGaps.rootError) {
        paths.push_back(leftRoot);
    }
    if (rightGaps.rootError) {
        paths.push_back(rightRoot);
    }
    for (const auto& folder : leftGaps.unreadableFolders) {
        paths.push_back(below(leftRoot, folder));
    }
    for (const auto& folder : rightGaps.unreadableFolders) {
        paths.push_back(below(rightRoot, folder));
    }
    return paths;
}
