// The AI settings card's quick model selection: the active model's pill and up to four tiles (automatic,
// fast, most capable, local) in two columns.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

class QGridLayout;
class QLabel;
class VexoCapsuleLabel;
class VexoAIQuickPickTile;

class VexoAIQuickPicksSection : public QWidget {
public:
    VexoAIQuickPicksSection(const QColor& accentColor, QWidget* parent = nullptr);

    void sync(const std::vector<VexoUnifiedModelRowItem>& rows, const VexoAIConfig& config, VexoLanguage language);
    // A tile was chosen.
    std::function<void(const VexoUnifiedModelRowItem&)> onChoose;

    // The tiles shown, in order.
    std::vector<VexoAIQuickPickTile*> tiles() const;

private:
    QColor accentColor_;
    QLabel* title_;
    QLabel* hint_;
    VexoCapsuleLabel* pill_;
    QGridLayout* grid_;
    std::vector<VexoAIQuickPickTile*> tiles_;
};
