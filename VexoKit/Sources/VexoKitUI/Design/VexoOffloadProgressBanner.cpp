/*
 * Shows the progress of a four-step offload from one progress record. The VexoOffloadBanner
 * functions hold the rules: accent colour, rounded percent, minimum fill, badge text, byte
 * figures, step states and step titles. The widget calls them from rebuild, which discards the
 * previous content widget and builds a new one from progress_ on construction and on every
 * setProgress. fitHeader runs after each rebuild and resize and hides the byte figures when the
 * header row is too narrow. paintEvent draws the tinted rounded plate in the accent of the current
 * record. The compact flag picks one of two Metrics sets for sizes and decides whether the step
 * pills appear.
 */
#include "VexoKitUI/Design/VexoOffloadProgressBanner.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

namespace VexoOffloadBanner {

QColor accentColor(const VexoAskerelOffloadLiveProgress& progress)
{
    // A completed summary wins over any pressure value, so a finished run shows success even if
    // the last pressure was critical.
    if (progress.isCompletedSummary) {
        return VexoGlassTokens::success();
    }
    if (progress.livePressure == "critical") {
        return VexoGlassTokens::danger();
    }
    if (progress.livePressure == "warning") {
        return VexoGlassTokens::warning();
    }
    return VexoSuiteTints::violet();
}

std::int64_t percent(double fraction)
{
    // For example, 0.425 gives 42.5, which rounds to 43, and 0.004 gives 0.4, which rounds to 0.
    const double value = fraction * 100;
    if (!std::isfinite(value)) {
        return 0;
    }
    // 2^63 is exactly representable; everything at or beyond it is held at the limit.
    constexpr double kLimit = 9223372036854775808.0;
    // Converting a double outside the int64 range to an integer is undefined in C++, so both ends
    // are handled before the cast.
    if (value >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(std::round(value));
}

QString percentText(double fraction) { return QString::number(percent(fraction)) + "%"; }

double fillWidth(double fraction, double trackWidth)
{
    if (!std::isfinite(fraction)) {
        return 0;
    }
    // The 6-pixel minimum keeps a small positive fraction visible: 0.01 on a 300-pixel track gives
    // 3, raised to 6, while 0.5 gives 150. A fraction of 0 or below gives 0.
    return std::max(fraction > 0 ? 6.0 : 0.0, fraction * trackWidth);
}

QString badgeText(const VexoAskerelOffloadLiveProgress& progress, VexoLanguage language)
{
    if (progress.isCompletedSummary) {
        return vexoQString(vexoText("DONE", "TAMAMLANDI", language));
    }
    // For example, stepIndex 2 of totalSteps 4 gives "STEP 2/4" in English.
    return vexoQString(vexoText("STEP ", "ADIM ", language)) + QString::number(progress.stepIndex) + "/"
           + QString::number(progress.totalSteps);
}

std::optional<QString> byteFigures(const VexoAskerelOffloadLiveProgress& progress)
{
    // Figures appear only while running with a positive target, so a target of 0 never shows as "x
    // / 0".
    if (!progress.isRunning || progress.targetBytes <= 0) {
        return std::nullopt;
    }
    return vexoQString(VexoByteFormatter::format(progress.allocatedBytes) + " / "
                       + VexoByteFormatter::format(progress.targetBytes));
}

StepState stepState(const VexoAskerelOffloadLiveProgress& progress, int index)
{
    const std::int64_t step = progress.stepIndex;
    // In a completed summary every step is done; the step equal to stepIndex is marked doneCurrent
    // only while the run still reports itself running.
    if (progress.isCompletedSummary) {
        return progress.isRunning && index == step ? StepState::doneCurrent : StepState::done;
    }
    // With stepIndex 3 while running: steps 1 and 2 are done, 3 is current and 4 is pending. Once
    // not running, step 3 falls to pending.
    if (index < step) {
        return StepState::done;
    }
    if (progress.isRunning && index == step) {
        return StepState::current;
    }
    return StepState::pending;
}

QString stepTitle(int index, VexoLanguage language)
{
    switch (index) {
    case 1: return vexoQString(vexoText("1. Measure RAM", "1. Bellek Ölçümü", language));
    case 2: return vexoQString(vexoText("2. Freeze Idle Apps", "2. Pasifleri Dondur", language));
    case 3: return vexoQString(vexoText("3. Swap Wave", "3. Swap Dalgası", language));
    case 4: return vexoQString(vexoText("4. Release & Verify", "4. İade & Sonuç", language));
    // Only steps 1 to 4 have titles; any other index gives an empty string.
    default: return {};
    }
}

} // namespace VexoOffloadBanner

namespace {

// Aggregate-initialised by position, so kFull and kCompact must list their values in this field
// order.
struct Metrics {
    int stackSpacing;
    double statusIcon, badge, title, small, percentSize;
    int trackHeight, detailLines, horizontalPadding, verticalPadding;
    double cornerRadius;
};

// For example, the full banner has a 7-pixel track and one detail line, and the compact one has a
// 5-pixel track and two detail lines.
constexpr Metrics kFull{8, 14, 9.5, 12.5, 10.5, 11.5, 7, 1, 14, 10, 11};
constexpr Metrics kCompact{6, 12, 9, 11, 9.5, 10.5, 5, 2, 10, 8, 10};

// The track's fill: its width follows the banner's rule, so it is set from there.
class BannerTrack : public VexoProgressTrack {
public:
    BannerTrack(int height, const QColor& accent, double fraction)
        : VexoProgressTrack(height, vexoWithOpacity(Qt::white, 0.1), vexoWithOpacity(accent, 0.75), accent)
    {
        const bool finite = std::isfinite(fraction);
        // Applies the same rule as fillWidth: a non-finite fraction becomes 0, and the 6-pixel
        // minimum applies only to a positive fraction.
        setFill(finite ? fraction : 0, finite && fraction > 0 ? 6 : 0);
    }
};

QWidget* stepPill(const VexoAskerelOffloadLiveProgress& progress, int index, VexoLanguage language,
                  const QColor& accent)
{
    using VexoOffloadBanner::StepState;
    const StepState state = VexoOffloadBanner::stepState(progress, index);
    // The defaults are the pending look; the switch only overrides them for the done and current
    // states.
    QString symbol = "circle";
    QColor color = VexoGlassTokens::textMuted();
    double fillOpacity = 0.06;
    QFont::Weight weight = QFont::Normal;
    switch (state) {
    case StepState::done:
    case StepState::doneCurrent:
        symbol = "checkmark.circle.fill";
        color = VexoGlassTokens::success();
        // The step that is both done and current gets the stronger fill, 0.22 against 0.14.
        fillOpacity = state == StepState::done ? 0.14 : 0.22;
        weight = QFont::DemiBold;
        break;
    case StepState::current:
        symbol = "bolt.circle.fill";
        color = accent;
        fillOpacity = 0.22;
        weight = QFont::DemiBold;
        break;
    case StepState::pending: break;
    }
    // The pill only displays; setInteractive(false) keeps it from acting as a button, and the
    // object name runs from step1 to step4.
    auto* pill = new VexoShapeButton(-1, vexoWithOpacity(color, fillOpacity), QColor(Qt::transparent));
    pill->setObjectName(QString("step%1").arg(index));
    pill->setInteractive(false);
    pill->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pill->row()->setContentsMargins(7, 3, 7, 3);
    pill->row()->setSpacing(4);
    // The stretches on both sides of the icon and title centre them in the expanding pill.
    pill->row()->addStretch(1);
    pill->addContent(new VexoSymbolIcon(symbol, vexoSymbolSide(9.5), color));
    auto* title = new VexoTextLine(VexoOffloadBanner::stepTitle(index, language), vexoSystemFont(9.5, weight), color);
    pill->addContent(title);
    pill->row()->addStretch(1);
    return pill;
}

} // namespace

VexoOffloadProgressBanner::VexoOffloadProgressBanner(const VexoAskerelOffloadLiveProgress& progress,
                                                     VexoLanguage language, bool compact, Action onCancel,
                                                     Action onDismiss, QWidget* parent)
    : QWidget(parent), progress_(progress), language_(language), compact_(compact), onCancel_(std::move(onCancel)),
      onDismiss_(std::move(onDismiss))
{
    auto* layout = new QVBoxLayout(this);
    // compact_ is set only here, so the metrics chosen for the outer margins match the ones
    // rebuild and paintEvent pick later.
    const Metrics& m = compact_ ? kCompact : kFull;
    layout->setContentsMargins(m.horizontalPadding, m.verticalPadding, m.horizontalPadding, m.verticalPadding);
    rebuild();
}

void VexoOffloadProgressBanner::setProgress(const VexoAskerelOffloadLiveProgress& progress)
{
    // The whole content is rebuilt, not patched, so every part follows the new record, including
    // which buttons exist.
    progress_ = progress;
    rebuild();
}

void VexoOffloadProgressBanner::rebuild()
{
    // On the first call content_ is still null; afterwards the previous content widget is handed
    // over before a new one replaces it.
    vexoRetireWidget(content_);
    const Metrics& m = compact_ ? kCompact : kFull;
    const QColor accent = accentColor();
    const auto& p = progress_;

    content_ = new QWidget(this);
    auto* stack = new QVBoxLayout(content_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(m.stackSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header_ = header;
    // Reset so that fitHeader, which runs at the end, never touches the figures of the content
    // just discarded when this record has none.
    figures_ = nullptr;
    if (p.isRunning) {
        auto* spinner = new VexoActivitySpinner(16, VexoGlassTokens::textSecondary());
        spinner->setObjectName("spinner");
        header->addWidget(spinner);
    } else {
        auto* seal = new VexoSymbolIcon("checkmark.seal.fill", vexoSymbolSide(m.statusIcon), VexoGlassTokens::success());
        seal->setObjectName("seal");
        header->addWidget(seal);
    }
    auto* badge = new VexoShapeButton(-1, vexoWithOpacity(accent, 0.24), QColor(Qt::transparent));
    badge->setObjectName("badge");
    badge->setInteractive(false);
    badge->row()->setContentsMargins(6, 2, 6, 2);
    badge->addContent(new VexoTextLine(VexoOffloadBanner::badgeText(p, language_),
                                       vexoMonospacedFont(m.badge, QFont::Bold), accent));
    header->addWidget(badge);
    auto* title = new VexoTextLine(vexoQString(vexoText(p.phaseTitleEN, p.phaseTitleTR, language_)),
                             vexoSystemFont(m.title, QFont::DemiBold), VexoGlassTokens::textPrimary());
    title->setObjectName("phaseTitle");
    // The title gets no stretch, and the stretch after it pushes the figures, percent and button
    // to the right edge.
    header->addWidget(title, 0);
    header->addSpacing(4);
    header->addStretch(1);
    if (const auto bytes = VexoOffloadBanner::byteFigures(p)) {
        auto* figures = new VexoTextLine(*bytes, vexoMonospacedFont(m.small, QFont::DemiBold),
                                         VexoGlassTokens::textSecondary());
        figures->setObjectName("bytes");
        // The minimum width stops the layout from squeezing the figures; fitHeader hides them
        // instead when room runs out.
        figures->setMinimumWidth(figures->sizeHint().width());
        header->addWidget(figures);
        figures_ = figures;
    }
    auto* percent = new VexoTextLine(VexoOffloadBanner::percentText(p.fractionCompleted),
                                     vexoMonospacedFont(m.percentSize, QFont::Bold), accent);
    percent->setObjectName("percent");
    percent->setMinimumWidth(percent->sizeHint().width());
    header->addWidget(percent);
    // Cancel exists only while running and dismiss only once stopped, and each only when its
    // action was given, so at most one of them is shown.
    if (p.isRunning && onCancel_) {
        auto* cancel = new VexoShapeButton(8, VexoGlassTokens::surface2(), VexoGlassTokens::borderSubtle());
        cancel->setObjectName("cancel");
        cancel->setPressedOpacity(0.78);
        cancel->row()->setContentsMargins(11, 6, 11, 6);
        cancel->addContent(new VexoTextLine(vexoQString(vexoText("Cancel", "İptal", language_)),
                                            vexoSystemFont(m.small, QFont::DemiBold), VexoGlassTokens::textPrimary()));
        // The action is captured by copy, and the connection uses the button as its context, so it
        // ends when the content is discarded.
        QObject::connect(cancel, &QAbstractButton::clicked, cancel, [action = onCancel_] { action(); });
        header->addWidget(cancel);
    } else if (!p.isRunning && onDismiss_) {
        auto* dismiss = new VexoShapeButton(0, QColor(Qt::transparent), QColor(Qt::transparent));
        dismiss->setObjectName("dismiss");
        // Only a cross is shown: assistive technology reads this instead.
        dismiss->setAccessibleName(vexoQString(vexoText("Dismiss", "Kapat", language_)));
        dismiss->addContent(new VexoSymbolIcon("xmark", vexoSymbolSide(9.5), VexoGlassTokens::textMuted()));
        QObject::connect(dismiss, &QAbstractButton::clicked, dismiss, [action = onDismiss_] { action(); });
        header->addWidget(dismiss);
    }
    stack->addLayout(header);

    auto* track = new BannerTrack(m.trackHeight, accent, p.fractionCompleted);
    track->setObjectName("track");
    stack->addWidget(track);

    const QString detail = vexoQString(vexoText(p.detailEN, p.detailTR, language_));
    if (!detail.isEmpty()) {
        auto* line = new VexoTextLine(detail, vexoMonospacedFont(m.small), VexoGlassTokens::textSecondary());
        line->setObjectName("detail");
        // The compact banner allows two detail lines against one, matching its narrower width.
        line->setMaximumLines(m.detailLines);
        stack->addWidget(line);
    }

    if (!compact_) {
        auto* steps = new QWidget;
        steps->setObjectName("steps");
        auto* grid = new VexoAdaptiveGridLayout(135, 6, 6, steps);
        // The step pills are built only in full mode; the grid's 135 is passed as a number the
        // grid uses to arrange the four pills.
        for (int index = 1; index <= 4; ++index) {
            grid->addWidget(stepPill(p, index, language_, accent));
        }
        stack->addWidget(steps);
    }

    layout()->addWidget(content_);
    // The header is fitted only after the content is in the layout, so the natural widths it
    // compares are those of the new widgets.
    fitHeader();
    updateGeometry();
    // update() is needed because the accent of the painted plate may have changed with the record.
    update();
}

void VexoOffloadProgressBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first; then the figures are shown or hidden for the new width.
    fitHeader();
}

void VexoOffloadProgressBanner::fitHeader()
{
    if (!header_ || !figures_) {
        return;
    }
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    // The header's natural width with the figures shown, whether they are now or not.
    int natural = header_->sizeHint().width();
    if (figures_->isHidden()) {
        // A hidden widget adds nothing to the layout's hint, so its width and one spacing are
        // added back. The decision then has one threshold: with a hint of 300, figures of 90 and
        // spacing 8, the figures show again from 398 pixels of room.
        natural += figures_->sizeHint().width() + header_->spacing();
    }
    figures_->setHidden(available < natural);
}

void VexoOffloadProgressBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Metrics& m = compact_ ? kCompact : kFull;
    // The accent is computed from the current record at each paint, so the plate colour follows
    // setProgress.
    const QColor accent = accentColor();
    const QRectF bounds = QRectF(rect());
    // The plate is filled at 12% of the accent, and a 1-pixel border inside the bounds is drawn at
    // 40%.
    painter.fillPath(vexoContinuousRoundedRect(bounds, m.cornerRadius), vexoWithOpacity(accent, 0.12));
    painter.strokePath(vexoInsideBorderPath(bounds, m.cornerRadius, 1), QPen(vexoWithOpacity(accent, 0.4), 1));
}
