// One favourite in the tray popover: its symbol, its name and an arrow, on a faint rounded plate; a press
// jumps there.
#pragma once

#include <QAbstractButton>
#include <QString>

namespace vexo::app {

class MenuBarFavoriteRow : public QAbstractButton {
public:
    // `symbolName` comes from the state file: a name the kit cannot draw leaves its frame empty.
    MenuBarFavoriteRow(const QString& name, const QString& symbolName, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    const QString& symbolName() const { return symbolName_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kHorizontalPadding = 8;
    static constexpr int kVerticalPadding = 5;
    static constexpr int kSymbolFrame = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QString symbolName_;
};

} // namespace vexo::app
