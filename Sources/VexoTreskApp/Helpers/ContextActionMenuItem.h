// A menu entry of the right-click menus: no shortcut (the key hints in titles are served by the lists and the
// main menu), never disabled. Its owner connects the entry's triggered signal to what it does.
#pragma once

#include <QAction>
#include <QString>

namespace vexo::app {

class ContextActionMenuItem : public QAction {
public:
    // The title is shown as given ("&" marks no mnemonic: titles hold file and application names).
    explicit ContextActionMenuItem(const QString& title, QObject* parent = nullptr);

    ContextActionMenuItem(const ContextActionMenuItem&) = delete;
    ContextActionMenuItem& operator=(const ContextActionMenuItem&) = delete;
};

// The text as a menu shows it literally: every "&" doubled.
QString literalMenuText(const QString& text);

} // namespace vexo::app
