// The icon grid's sizes and the texts and looks of one tile, as plain rules over the settings, the entry and
// the view's width, so the view, its delegate and the keyboard all count the same columns.
#pragma once

#include <QColor>

#include <optional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/FileEntry.h"

namespace vexo::app::IconGridMetrics {

inline constexpr int kMinimumTileWidth = 94;
inline constexpr int kMaximumTileWidth = 168;
inline constexpr int kTileExtraWidth = 34;
inline constexpr int kCellGrowth = 24;
inline constexpr int kColumnSpacing = 10;
inline constexpr int kRowSpacing = 12;
inline constexpr int kGridInset = 14;
inline constexpr int kTileInsetX = 8;
inline constexpr int kTileInsetY = 9;
inline constexpr int kTilePartSpacing = 6;
inline constexpr double kTileCornerRadius = 11;
inline constexpr int kThumbnailPixelSize = 240;
inline constexpr double kNamePointSize = 11.5;
inline constexpr double kDetailPointSize = 10;
inline constexpr double kSearchDetailPointSize = 9.5;

// The tile width W for an icon size S: S + 34 within 94 … 168.
int tileWidth(int iconSize);
// How many columns of width W, 10 apart, fit inside the grid's inset: at least 1.
int keyboardColumnCount(double viewWidth, int tileWidth);
// The width of each of `columns` cells sharing the inset width, between W and W + 24.
int cellWidth(double viewWidth, int columns, int tileWidth);

// The name the tile shows: without its extension when extensions are hidden (files only), a link's with
// " ↗" after it when they are shown.
std::string displayName(const FileEntry& entry, bool showFileExtensions);
// A search result's parent folder, short: relative to the current folder when it lies below it, "~"-based
// under the home folder, else whole.
std::string abbreviatedParentPath(const std::string& entryURL, const std::optional<std::string>& currentLocalDirectory,
                                  const std::string& homeFolder);

// The colour of a tag's dot.
QColor tagDotColor(FinderTagColor color);
// The dots of the first two tags that name a colour; later tags are never looked at.
std::vector<QColor> tagDots(const std::vector<std::string>& finderTags);

enum class TileState { dropTarget, selected, hovered, none };
TileState tileState(bool isDropTarget, bool isSelected, bool isHovered);

struct TileLook {
    QColor fill;
    QColor border;
    double borderWidth = 0.8;
};
TileLook tileLook(TileState state);
// 0.42 for a cut entry, else 0.64 for a hidden one, else 1.
double tileOpacity(bool isCut, bool isHidden);
// The checkbox shows with checkboxes on, or on a tile both hovered and selected.
bool showsCheckbox(bool checkboxesOn, bool isHovered, bool isSelected);

enum class DetailKind { snippet, parentPath, size };
struct DetailLine {
    DetailKind kind = DetailKind::size;
    std::string text;
    std::string tooltip;
};
// The line under the name: a content match, a search result's folder, or the size ("Folder" while a
// folder is unmeasured).
DetailLine detailLine(const FileEntry& entry, bool showsSearchResults,
                      const std::optional<std::string>& currentLocalDirectory, const std::string& homeFolder,
                      VexoLanguage language);

// The Git badge's letter; none for clean and ignored files.
std::optional<char> gitBadgeLetter(GitFileStatus status);

} // namespace vexo::app::IconGridMetrics
