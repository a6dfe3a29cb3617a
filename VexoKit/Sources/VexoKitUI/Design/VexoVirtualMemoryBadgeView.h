// The virtual-memory summary on screen: a header pill (status dot, symbol, one-line badge) and a gauge card
// (title badges, commands for the memory sibling, two gauges and four stat pills).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKit/System/VexoVirtualMemorySummary.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

class VexoGlassCard;

// The two views' rules, apart from the widgets.
namespace VexoVirtualMemoryViews {

// "critical" danger; any pool, sparse or RAM disk violet; "warning" warning; else cyan.
QColor pillStatusColor(const VexoVirtualMemorySummary& summary);
// "VM: <compact badge>" or "VM ON".
QString pillTitle(const VexoVirtualMemorySummary& summary, VexoLanguage language);
QString pillSymbol(const VexoVirtualMemorySummary& summary);
// "critical" danger; any pool, sparse or RAM disk violet; swap in use cyan; else success.
QColor cardStatusColor(const VexoVirtualMemorySummary& summary);

struct Gauge {
    QString title;
    QString value;
    double fraction;
    QColor tint;
};
Gauge physicalGauge(const VexoVirtualMemorySummary& summary, VexoLanguage language, const QColor& accent);
Gauge virtualGauge(const VexoVirtualMemorySummary& summary, VexoLanguage language);
// max(m, f × width) with f = fraction held within 0 ... 1, m = 4 for a fraction above 0.
double gaugeFillWidth(double fraction, double trackWidth);

struct StatPill {
    QString label;
    QString value;
    std::optional<QString> detail;
    QColor tint;
};
// Swap, disk pools, sparse disk, RAM disk and frozen applications, in that order.
std::vector<StatPill> statPills(const VexoVirtualMemorySummary& summary, VexoLanguage language);

// round() halves away from zero, for percentages already within 0 ... 100.
long percentRounded(double percent);

// Posts the open-Disk-Lab command to the memory sibling's mailbox and wakes or starts it; silent on every
// failure.
void openDiskLab(VexoSuiteApp sourceApp);

} // namespace VexoVirtualMemoryViews

class VexoVirtualMemoryHeaderPill : public VexoShapeButton {
public:
    using Action = std::function<void()>;

    // A press runs `onTap`, or brings up the memory sibling when there is none.
    VexoVirtualMemoryHeaderPill(const VexoVirtualMemorySummary& summary, VexoLanguage language, Action onTap,
                                QWidget* parent = nullptr);
    void setSummary(const VexoVirtualMemorySummary& summary);
    QColor statusColor() const { return VexoVirtualMemoryViews::pillStatusColor(summary_); }
    QString title() const { return VexoVirtualMemoryViews::pillTitle(summary_, language_); }

private:
    void rebuild();

    VexoVirtualMemorySummary summary_;
    VexoLanguage language_;
    Action onTap_;
};

class VexoVirtualMemoryGaugeCard : public QWidget {
public:
    using Feedback = std::function<void(const QString&)>;

    // The memory sibling's reachability is probed here and in every setSummary, never while painting.
    VexoVirtualMemoryGaugeCard(const VexoVirtualMemorySummary& summary, VexoLanguage language, const QColor& accentColor,
                               VexoSuiteApp sourceApp, Feedback onFeedback, QWidget* parent = nullptr);
    void setSummary(const VexoVirtualMemorySummary& summary);
    const VexoVirtualMemorySummary& summary() const { return summary_; }
    QColor statusColor() const { return VexoVirtualMemoryViews::cardStatusColor(summary_); }
    // The header's arrangement at the current width.
    bool isHeaderWide() const;

private:
    void rebuild();
    void execute(VexoSuiteCommandKind kind, const std::string& doneEN, const std::string& doneTR) const;

    VexoVirtualMemorySummary summary_;
    VexoLanguage language_;
    QColor accent_;
    VexoSuiteApp sourceApp_;
    Feedback onFeedback_;
    VexoGlassCard* card_ = nullptr;
};
