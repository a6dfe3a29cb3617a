/*
 * Computes the grid's tile and cell widths and each tile's text, colours and opacity as plain
 * functions of their arguments. Widths come from the icon size and the view width, texts from the
 * entry and the settings, and looks from the tile's state. Nothing is stored, so the same inputs
 * always give the same column count.
 */
#include "VexoTreskApp/Views/ItemViews/IconGrid/IconGridMetrics.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"

namespace vexo::app::IconGridMetrics {

namespace {

// A path with "." and ".." resolved and no trailing separator (except the root's).
std::string standardized(const std::string& path)
{
    // lexically_normal works on the text only, so links are not followed and the path need not
    // exist. The loop then drops trailing slashes: "/a/b/../c/" becomes "/a/c", while "/" stays as
    // it is.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// An icon size of 64 gives 98; 40 would give 74, which is raised to 94; 150 would give 184, which
// is lowered to 168.
int tileWidth(int iconSize) { return std::clamp(iconSize + kTileExtraWidth, kMinimumTileWidth, kMaximumTileWidth); }

int keyboardColumnCount(double viewWidth, int tileWidth)
{
    // The usable width never drops below one tile, so a very narrow view still counts one column.
    const double usable = std::max(viewWidth - 2 * kGridInset, static_cast<double>(tileWidth));
    // Adding one spacing to the width lets n tiles with n−1 gaps fit. For example, width 500 and
    // tile 98 give usable 472, and (472+10)/108 = 4.46, which floors to 4 columns.
    return std::max(1, static_cast<int>(std::floor((usable + kColumnSpacing) / (tileWidth + kColumnSpacing))));
}

int cellWidth(double viewWidth, int columns, int tileWidth)
{
    // A zero or negative column count is treated as 1, which avoids a division by zero.
    const int n = std::max(1, columns);
    // The width left after the gaps is split evenly. For example, width 500 and 4 columns give
    // (472 − 30)/4 = 110.5, which floors to 110 and is kept within 98 … 122 for a 98 tile.
    const double share = (viewWidth - 2 * kGridInset - kColumnSpacing * (n - 1)) / n;
    return std::clamp(static_cast<int>(std::floor(share)), tileWidth, tileWidth + kCellGrowth);
}

std::string displayName(const FileEntry& entry, bool showFileExtensions)
{
    const std::string& name = entry.name();
    const std::string& extension = entry.fileExtension();
    if (!showFileExtensions && !entry.isDirectory() && !extension.empty()) {
        // The extension is stripped only when the name ends in "." plus the extension and
        // something comes before the dot. So ".txt" with extension "txt" is kept whole.
        if (name.size() > extension.size() + 1 && name[name.size() - extension.size() - 1] == '.') {
            return name.substr(0, name.size() - extension.size() - 1);
        }
        // With extensions hidden, this returns before the link marker is added, so such a link
        // shows no arrow.
        return name;
    }
    if (entry.isSymlink()) {
        return name + " ↗";
    }
    return name;
}

std::string abbreviatedParentPath(const std::string& entryURL, const std::optional<std::string>& currentLocalDirectory,
                                  const std::string& homeFolder)
{
    // The entry is standardized first, so a trailing slash on a folder URL does not make the
    // folder its own parent.
    const std::string parent = standardized(std::filesystem::path(standardized(entryURL)).parent_path().string());
    if (currentLocalDirectory) {
        const std::string base = standardized(*currentLocalDirectory);
        // Appending "/" stops a sibling such as "/work2" from matching base "/work". The current
        // folder itself matches nothing here and falls through to the home rule.
        if (startsWith(parent, base + "/")) {
            return parent.substr(base.size() + 1);
        }
    }
    return vexo::standardpath::abbreviatingHome(parent, standardized(homeFolder));
}

QColor tagDotColor(FinderTagColor color)
{
    switch (color) {
    case FinderTagColor::red:
        return vexoColorFromHex(0xFF5A6E);
    case FinderTagColor::orange:
        return vexoColorFromHex(0xFF9F43);
    case FinderTagColor::yellow:
        return vexoColorFromHex(0xFFD95A);
    case FinderTagColor::green:
        return vexoColorFromHex(0x3EE6A8);
    case FinderTagColor::blue:
        return vexoColorFromHex(0x5CC4FF);
    case FinderTagColor::purple:
        return vexoColorFromHex(0xB88BFF);
    case FinderTagColor::gray:
        return vexoColorFromHex(0x9CA7B8);
    }
    // A value outside the listed cases gets the same colour as gray.
    return vexoColorFromHex(0x9CA7B8);
}

std::vector<QColor> tagDots(const std::vector<std::string>& finderTags)
{
    std::vector<QColor> dots;
    // Only the first two tags are examined. A tag whose name maps to no colour still uses up one
    // of the two places and gives no dot.
    for (std::size_t i = 0; i < finderTags.size() && i < 2; ++i) {
        if (const std::optional<FinderTagColor> color = finderTagColorFromTagName(finderTags[i])) {
            dots.push_back(tagDotColor(*color));
        }
    }
    return dots;
}

TileState tileState(bool isDropTarget, bool isSelected, bool isHovered)
{
    // The checks run in priority order, so a drop target shows as one even when it is also
    // selected or hovered.
    if (isDropTarget) {
        return TileState::dropTarget;
    }
    if (isSelected) {
        return TileState::selected;
    }
    return isHovered ? TileState::hovered : TileState::none;
}

TileLook tileLook(TileState state)
{
    const auto withOpacity = [](QColor color, double opacity) {
        // The colour arrives by value, so only this copy's alpha changes and the theme colour
        // stays as it is.
        color.setAlphaF(static_cast<float>(opacity));
        return color;
    };
    switch (state) {
    case TileState::dropTarget:
        return {withOpacity(TreskVisualStyle::cyanGlow(), 0.24), withOpacity(TreskVisualStyle::cyanGlow(), 0.9), 1.8};
    case TileState::selected:
        return {withOpacity(TreskVisualStyle::accent(), 0.24), withOpacity(TreskVisualStyle::accent(), 0.75), 1.2};
    case TileState::hovered:
        return {QColor(255, 255, 255, 20), QColor(255, 255, 255, 41), 0.8};
    case TileState::none:
        break;
    }
    return {Qt::transparent, Qt::transparent, 0.8};
}

double tileOpacity(bool isCut, bool isHidden)
{
    // A cut entry gets 0.42 even when it is also hidden; the two opacities are not multiplied.
    if (isCut) {
        return 0.42;
    }
    return isHidden ? 0.64 : 1.0;
}

bool showsCheckbox(bool checkboxesOn, bool isHovered, bool isSelected) { return checkboxesOn || (isHovered && isSelected); }

DetailLine detailLine(const FileEntry& entry, bool showsSearchResults,
                      const std::optional<std::string>& currentLocalDirectory, const std::string& homeFolder,
                      VexoLanguage language)
{
    // A content match wins over everything else, and its tooltip repeats the snippet. A search
    // result's tooltip carries the full URL, while size lines have no tooltip.
    if (const auto& snippet = entry.contentMatchSnippet()) {
        return {DetailKind::snippet, *snippet, *snippet};
    }
    if (showsSearchResults) {
        return {DetailKind::parentPath, abbreviatedParentPath(entry.url(), currentLocalDirectory, homeFolder),
                entry.url()};
    }
    if (entry.isDirectory()) {
        // A folder shows its calculated size when it has one, otherwise the localized word
        // "Folder"; a file shows its size in bytes.
        if (const auto& bytes = entry.calculatedFolderBytes()) {
            return {DetailKind::size, VexoByteFormatter::format(*bytes), {}};
        }
        return {DetailKind::size, vexoText("Folder", "Klasör", language), {}};
    }
    return {DetailKind::size, VexoByteFormatter::format(entry.sizeBytes()), {}};
}

std::optional<char> gitBadgeLetter(GitFileStatus status)
{
    // Ignored and clean files get no badge, and so does any value outside the listed cases.
    switch (status) {
    case GitFileStatus::conflicted:
        return 'U';
    case GitFileStatus::modified:
        return 'M';
    case GitFileStatus::added:
        return 'A';
    case GitFileStatus::renamed:
        return 'R';
    case GitFileStatus::deleted:
        return 'D';
    case GitFileStatus::untracked:
        return '?';
    case GitFileStatus::ignored:
    case GitFileStatus::clean:
        break;
    }
    return std::nullopt;
}

} // namespace vexo::app::IconGridMetrics
