// A sideways-scrolling row of one-click commands for the memory, process and telemetry siblings, grouped by
// sibling; a group shows only when its sibling can be reached and is not the host. Outcomes go back to the
// host as one short text.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoSiblingLiveStatus.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoSuiteCommand.h"
#include "VexoKit/System/VexoVirtualMemorySummary.h"

class QScrollArea;
class VexoShapeButton;

class VexoSuiteQuickActionsStrip : public QWidget {
public:
    using Feedback = std::function<void(const QString&)>;

    // One chip as shown.
    struct Chip {
        VexoSuiteCommandKind kind;
        VexoSuiteApp sibling;
        QString title;
        QString symbol;
        QColor tint;
        bool emphasized;
        QString help;
        VexoShapeButton* button;
    };

    // Reachability is probed here and on every setSnapshots or refresh, never while painting.
    VexoSuiteQuickActionsStrip(VexoSuiteApp currentApp, std::optional<VexoVirtualMemorySummary> vmSummary,
                               std::optional<VexoCarnithLiveStatus> killStatus, VexoLanguage language, bool compact,
                               Feedback onFeedback, QWidget* parent = nullptr);

    void setSnapshots(std::optional<VexoVirtualMemorySummary> vmSummary, std::optional<VexoCarnithLiveStatus> killStatus);
    // Probes the siblings again and rebuilds the chips.
    void refresh();

    // No group is shown: nothing is drawn at all.
    bool isEmpty() const { return chips_.empty(); }
    const std::vector<Chip>& chips() const { return chips_; }
    const Chip* chip(VexoSuiteCommandKind kind) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void press(const Chip& chip) const;

    VexoSuiteApp currentApp_;
    std::optional<VexoVirtualMemorySummary> vmSummary_;
    std::optional<VexoCarnithLiveStatus> killStatus_;
    VexoLanguage language_;
    bool compact_;
    Feedback onFeedback_;
    QScrollArea* scroll_;
    std::vector<Chip> chips_;
};
