// One of the footer's view-preset buttons: a symbol in a small rounded square, lit while the pane's view
// matches the preset.
#pragma once

#include <QAbstractButton>

#include "VexoTreskCore/Models/BrowsingEnums.h"

namespace vexo::app {

// Whether the preset's button is lit for a tab showing `mode` at the grid's `gridIconSize`: the details
// for the list, medium icons for the grid below 84, large thumbnails from 84 on, columns for the columns.
// The compact list and the extra large icons have no button and are never lit.
bool footerPresetIsLit(ExplorerViewPreset preset, ViewDisplayMode mode, double gridIconSize);

class PaneViewPresetButton : public QAbstractButton {
public:
    PaneViewPresetButton(ExplorerViewPreset preset, const QString& symbol, const QString& help,
                         QWidget* parent = nullptr);

    ExplorerViewPreset preset() const { return preset_; }
    const QString& symbolName() const { return symbol_; }
    bool isLit() const { return lit_; }
    void setLit(bool lit);
    void setHelp(const QString& help);

    QSize sizeHint() const override { return {22, 18}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kSymbolPoints = 11;
    static constexpr double kCornerRadius = 4;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ExplorerViewPreset preset_;
    QString symbol_;
    bool lit_ = false;
};

} // namespace vexo::app
