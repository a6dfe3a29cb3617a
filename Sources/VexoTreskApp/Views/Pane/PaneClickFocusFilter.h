// One application event filter for every pane: a mouse press whose target lies inside a pane's content
// area makes that pane the active one, and the press goes on to whatever it was meant for. Content areas
// sign in while they live; the filter is installed while at least one is signed in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace vexo::app {

class PaneClickFocusFilter : public QObject {
public:
    // Signs `area` in until it is destroyed; `focus` runs for a press inside it.
    static void watch(QWidget* area, std::function<void()> focus);
    // The signed-in content area that holds `widget` (or is it), if any.
    static QWidget* contentAreaHolding(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Area {
        QPointer<QWidget> widget;
        std::function<void()> focus;
    };
    static PaneClickFocusFilter& instance();
    void forget(QObject* area);
    void prune();

    std::vector<Area> areas_;
    bool installed_ = false;
};

} // namespace vexo::app
