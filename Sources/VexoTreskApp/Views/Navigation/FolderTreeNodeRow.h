// One line of the folder tree: a root (the home folder or a volume) or a listed subfolder, and how it is
// drawn: the chevron, the icon, the title, indented by depth over the active fill. The tree flattens its
// nodes into these rows depth first.
#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QPainter;

namespace vexo::app {

class ExplorerFolderTreeModel;

struct FolderTreeNodeRow {
    QString title;
    std::string url;
    QString symbol;
    QColor tint;
    int depth = 0;

    // The row of a listed subfolder below a row at `parentDepth`.
    static FolderTreeNodeRow child(const std::string& url, int parentDepth);

    // What the tree shows: each root, then, while a node is expanded and listed, its subfolders in list
    // order, each followed by its own. An expanded node whose listing has not arrived shows nothing below.
    static std::vector<FolderTreeNodeRow> flatten(const std::vector<FolderTreeNodeRow>& roots,
                                                  const ExplorerFolderTreeModel& tree);

    // Leading inset of the line; deeper levels than 7 line up with level 7.
    static int indent(int depth);
    // The disclosure button's frame in a line at `line`; the whole frame takes clicks.
    static QRect chevronRect(const QRect& line, int depth, Qt::LayoutDirection direction = Qt::LeftToRight);
    // The line's fill, chevron, icon and title. An active row glows; `expanded` turns the chevron down.
    static void paint(QPainter& painter, const QRect& line, const FolderTreeNodeRow& row, bool active, bool expanded);

    static constexpr int kLineHeight = 24;
    // The stack's spacing under each line.
    static constexpr int kRowSpacing = 1;
    static constexpr int kChevronWidth = 14;
    static constexpr int kChevronHeight = 16;
    static constexpr int kIconFrameWidth = 15;
    static constexpr int kSpacing = 4;
    static constexpr int kTrailingInset = 6;
    static constexpr double kCornerRadius = 6;
    static constexpr double kActiveFillOpacity = 0.24;
    static constexpr double kChildTintOpacity = 0.88;
};

} // namespace vexo::app
