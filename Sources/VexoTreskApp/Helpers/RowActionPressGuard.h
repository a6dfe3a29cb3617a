// Keeps the presses of a list's per-row action buttons on the item the user aimed at. A list that reuses a
// row (or rebuilds its buttons in place) for the next item would otherwise hand the rest of a double or
// triple click to whatever item moved under the pointer after the first press acted.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <unordered_map>

class QAbstractButton;

namespace vexo::app {

class RowActionPressGuard : public QObject {
public:
    explicit RowActionPressGuard(QObject* parent = nullptr);

    // What a press is aimed at: the row's place in the list and the identity of the item it shows.
    struct Target {
        int row = -1;
        QString identity;
    };

    // Watches `button`; `target` tells what the button stands for at the moment of a press.
    void watch(QAbstractButton* button, std::function<Target()> target);

    // Whether a press with this event timestamp (ms) may act: not when it continues a multi-click whose
    // first press was on this row while it showed another item. `doubleClick`: the window system made the
    // press the second of a double click (a widget gets it as a double-click event, not as a press).
    bool admitPress(const Target& target, unsigned long timestamp, bool doubleClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct LastPress {
        Target target;
        unsigned long timestamp = 0;
    };
    std::optional<LastPress> last_;
    std::unordered_map<const QObject*, std::function<Target()>> targets_;
};

} // namespace vexo::app
