// A menu entry of the right-click menus that carries its action as a closure: no shortcut (the key hints in
// titles are served by the lists and the main menu), never disabled.
#pragma once

#include <QAction>
#include <QString>

#include <functional>

namespace vexo::app {

class ContextActionMenuItem : public QAction {
public:
    // The title is shown as given ("&" marks no mnemonic: titles hold file and application names). The closure
    // runs on the main thread each time the entry is chosen.
    ContextActionMenuItem(const QString& title, std::function<void()> closure, QObject* parent = nullptr);

    ContextActionMenuItem(const ContextActionMenuItem&) = delete;
    ContextActionMenuItem& operator=(const ContextActionMenuItem&) = delete;

private:
    void invokeAction() const;

    std::function<void()> closure_;
};

// The text as a menu shows it literally: every "&" doubled.
QString literalMenuText(const QString& text);

} // namespace vexo::app
