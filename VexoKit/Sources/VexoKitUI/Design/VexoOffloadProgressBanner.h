// The banner that shows how far the memory sibling has come in its four-step offload, drawn from one
// offload-progress record; cancel and dismiss presses go back to the host.
#pragma once

#include <QColor>
#include <QString>
#include <QHBoxLayout>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoAskerelLiveStatus.h"

// The banner's rules, apart from the widget.
namespace VexoOffloadBanner {

enum class StepState : std::uint8_t { pending, current, done, doneCurrent };

// Done: success; then "critical" and "warning" (exact text) as danger and warning; else violet.
QColor accentColor(const VexoAskerelOffloadLiveProgress& progress);
// fraction × 100 rounded half away from zero; a fraction that is no finite number gives 0, and one beyond the
// 64-bit range is held at its limit.
std::int64_t percent(double fraction);
QString percentText(double fraction);
// max(m, fraction × trackWidth), m = 6 for a fraction above 0; 0 for a fraction that is no finite number.
double fillWidth(double fraction, double trackWidth);
QString badgeText(const VexoAskerelOffloadLiveProgress& progress, VexoLanguage language);
// "allocated / target" while running with a target; nothing otherwise.
std::optional<QString> byteFigures(const VexoAskerelOffloadLiveProgress& progress);
// Step `index` (1 ... 4).
StepState stepState(const VexoAskerelOffloadLiveProgress& progress, int index);
QString stepTitle(int index, VexoLanguage language);

} // namespace VexoOffloadBanner

class VexoOffloadProgressBanner : public QWidget {
public:
    using Action = std::function<void()>;

    // A missing action hides its button.
    VexoOffloadProgressBanner(const VexoAskerelOffloadLiveProgress& progress, VexoLanguage language, bool compact,
                              Action onCancel, Action onDismiss, QWidget* parent = nullptr);

    const VexoAskerelOffloadLiveProgress& progress() const { return progress_; }
    // A new record: everything shown is made again from it.
    void setProgress(const VexoAskerelOffloadLiveProgress& progress);
    QColor accentColor() const { return VexoOffloadBanner::accentColor(progress_); }
    bool isCompact() const { return compact_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // Where the header row has less than its natural width, the byte figures give way, so the phase title
    // keeps what room there is (eliding only once the figures are gone).
    void fitHeader();

    VexoAskerelOffloadLiveProgress progress_;
    VexoLanguage language_;
    bool compact_;
    Action onCancel_;
    Action onDismiss_;
    QWidget* content_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QWidget* figures_ = nullptr;
};
