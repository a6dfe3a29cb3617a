// One application event filter for every pane: a mouse press whose target lies inside a pane's content
// area is announced, so that the pane becomes the active one, and the press goes on to whatever it was meant
// for. Content areas sign in while they live; the filter is installed while at least one is signed in.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vexo::app {

class PaneClickFocusFilter : public QObject {
    Q_OBJECT

public:
    static PaneClickFocusFilter& instance();
    // Signs `area` in until it is destroyed; a press inside it is announced by pressedInside.
    static void watch(QWidget* area);
    // The signed-in content area that holds `widget` (or is it), if any.
    static QWidget* contentAreaHolding(const QWidget* widget);

signals:
    // A mouse press inside the signed-in content area `area`.
    void pressedInside(QWidget* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* area);
    void prune();

    std::vector<QPointer<QWidget>> areas_;
    bool installed_ = false;
};

} // namespace vexo::app
