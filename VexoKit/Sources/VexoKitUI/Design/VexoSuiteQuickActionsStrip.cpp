/*
 * Builds a sideways-scrolling row of shortcut chips that send commands to the suite's sibling
 * apps. Each rebuild probes which siblings can be reached and walks the kChips table, skipping
 * chips by reachability, compact mode and the snapshot counts. It then swaps the finished row into
 * the scroll area. A click finds its chip by command kind and hands it to press, which either
 * sends the command over the command bus or runs it in the background. In both cases the outcome
 * goes to the host's feedback callback as one localized sentence.
 */
#include "VexoKitUI/Design/VexoSuiteQuickActionsStrip.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <string>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

namespace {

using K = VexoSuiteCommandKind;
using A = VexoSuiteApp;

// trigger runs the command through the background executor; the two send kinds go over the command
// bus and differ only in the final flag they pass to send.
enum class Delivery { trigger, sendToFront, sendBehind };

// One table row per chip: its command, its target sibling, its texts in both languages, its icon,
// its colour, and how it is delivered.
struct ChipSpec {
    K kind;
    A sibling;
    const char* titleEN;
    const char* titleTR;
    const char* symbol;
    // A function rather than a colour, so the token is read each time a chip is built.
    const QColor& (*tint)();
    // Leaves the chip out of the compact strip.
    bool hiddenWhenCompact;
    Delivery delivery;
    const char* helpEN;
    const char* helpTR;
    const char* doneEN;
    const char* doneTR;
};

// In the order shown; the thaw and kill chips' counts are added where they are built.
const ChipSpec kChips[] = {
    {K::askerelSmartOffload, A::vexoAskerel, "Smart RAM Offload", "Akıllı RAM Aç", "bolt.fill", VexoSuiteTints::violet,
     false, Delivery::trigger, "Trigger VexoAskerel smart memory offload in the background",
     "Arka planda VexoAskerel akıllı bellek rahatlatmayı çalıştır", "Sent Smart RAM Offload to VexoAskerel",
     "VexoAskerel Akıllı RAM Açma tetiklendi"},
    {K::askerelThawAll, A::vexoAskerel, "Thaw Apps (", "Donukları Uyandır (", "sun.max.fill", VexoGlassTokens::warning,
     false, Delivery::trigger, "Resume all apps frozen by VexoAskerel",
     "VexoAskerel tarafından dondurulan tüm uygulamaları uyandır", "Sent Thaw All command to VexoAskerel",
     "VexoAskerel tüm donukları uyandırma komutu gönderildi"},
    {K::askerelOpenDiskLab, A::vexoAskerel, "Virtual Disk Lab", "Sanal Disk Lab", "externaldrive.badge.timemachine",
     VexoSuiteTints::violet, true, Delivery::sendToFront, "Open VexoAskerel Virtual Disk & mmap Pool Lab",
     "VexoAskerel Sanal Disk ve Bellek Havuzu Laboratuvarını aç", "Opening VexoAskerel Virtual Disk Lab",
     "VexoAskerel Sanal Disk Laboratuvarı açılıyor"},
    {K::carnithAllFrozen, A::vexoCarnith, "Kill Frozen", "Donmuşları Öldür", "xmark.octagon.fill",
     VexoGlassTokens::danger, false, Delivery::trigger, "Terminate unresponsive or frozen apps via VexoCarnith",
     "Yanıt vermeyen/donmuş uygulamaları VexoCarnith ile sonlandır", "Sent Kill All Frozen command to VexoCarnith",
     "VexoCarnith'e donmuş uygulamaları öldürme komutu gönderildi"},
    {K::carnithOpenCrosshair, A::vexoCarnith, "Target Window", "Pencere Hedefle", "scope", VexoSuiteTints::rose, false,
     Delivery::sendBehind, "Activate VexoCarnith crosshair to click-kill any frozen window",
     "Herhangi bir donmuş pencereyi tıklayıp öldürmek için VexoCarnith nişangahını aç",
     "VexoCarnith window targeter activated", "VexoCarnith pencere hedefleme nişangahı açıldı"},
    {K::carnithToggleQuickHUD, A::vexoCarnith, "Quick Kill HUD", "Hızlı Öldür HUD", "bolt.circle.fill",
     VexoSuiteTints::rose, false, Delivery::sendBehind, "Toggle VexoCarnith floating Quick Kill HUD",
     "VexoCarnith yüzen Hızlı Öldürme panelini aç/kapat", "Toggled VexoCarnith Quick HUD",
     "VexoCarnith Hızlı Öldür HUD açıldı/kapatıldı"},
    {K::carnithOpenAnalytics24h, A::vexoCarnith, "24h Usage", "24s Analiz", "chart.bar.xaxis", VexoSuiteTints::rose,
     true, Delivery::sendToFront, "Open VexoCarnith 24h CPU / RAM / Disk analytics",
     "VexoCarnith 24 saatlik CPU / RAM / Disk analizini aç", "Opening VexoCarnith 24h Analytics",
     "VexoCarnith 24 Saatlik Analiz açılıyor"},
    {K::brivelToggleHUD, A::vexoBrivel, "Brivel HUD", "Brivel HUD", "rectangle.inset.topright.filled",
     VexoSuiteTints::cyan, false, Delivery::sendBehind, "Show or hide the VexoBrivel floating desktop telemetry HUD",
     "VexoBrivel masaüstü yüzen sensör HUD'unu aç/kapat", "Toggled VexoBrivel Floating HUD",
     "VexoBrivel Masaüstü HUD açıldı/kapatıldı"},
    {K::brivelOpenThermalsPower, A::vexoBrivel, "Thermals & Fan", "Sıcaklık & Fan", "thermometer.medium",
     VexoSuiteTints::cyan, true, Delivery::sendToFront, "Open VexoBrivel live thermal sensors, fan RPM & power view",
     "VexoBrivel canlı sıcaklık sensörleri, fan RPM ve güç ekranını aç", "Opening VexoBrivel Thermals & Power",
     "VexoBrivel Sıcaklık ve Fan ekranı açılıyor"},
};

const ChipSpec& specOf(K kind)
{
    // Linear search over the nine-entry table, in table order.
    for (const ChipSpec& spec : kChips) {
        if (spec.kind == kind) {
            return spec;
        }
    }
    // A kind missing from the table falls back to the first spec.
    return kChips[0];
}

std::string notInstalledText(A sibling, VexoLanguage language)
{
    const std::string name = VexoSuiteApps::rawValue(sibling);
    // Joins the sibling's raw name with the phrase, so the message is "<name> is not installed" in
    // English.
    return vexoText(name + " is not installed", name + " kurulu değil", language);
}

// Wheel turns move the row sideways; there are no scroll bars to drag.
class SidewaysScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // A horizontal wheel is used as is; otherwise the vertical turn is used. Because the value
        // is subtracted, turning down (y = −120) moves the row 60 pixels to the right.
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() - step / 2);
        // Accepting stops the turn from also scrolling an enclosing view.
        event->accept();
    }
};

} // namespace

VexoSuiteQuickActionsStrip::VexoSuiteQuickActionsStrip(VexoSuiteApp currentApp,
                                                       std::optional<VexoVirtualMemorySummary> vmSummary,
                                                       std::optional<VexoCarnithLiveStatus> killStatus,
                                                       VexoLanguage language, bool compact, Feedback onFeedback,
                                                       QWidget* parent)
    : QWidget(parent), currentApp_(currentApp), vmSummary_(std::move(vmSummary)), killStatus_(std::move(killStatus)),
      language_(language), compact_(compact), onFeedback_(std::move(onFeedback)), scroll_(new SidewaysScrollArea(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Both bars are hidden, so the wheel override is the only way to scroll.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport when it is narrower, and keeps its own width when
    // it is wider.
    scroll_->setWidgetResizable(true);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    layout->addWidget(scroll_);
    rebuild();
}

void VexoSuiteQuickActionsStrip::setSnapshots(std::optional<VexoVirtualMemorySummary> vmSummary,
                                              std::optional<VexoCarnithLiveStatus> killStatus)
{
    vmSummary_ = std::move(vmSummary);
    // Both snapshots are replaced together; passing nullopt hides the thaw chip and removes the
    // kill chip's count.
    killStatus_ = std::move(killStatus);
    rebuild();
}

void VexoSuiteQuickActionsStrip::refresh() { rebuild(); }

const VexoSuiteQuickActionsStrip::Chip* VexoSuiteQuickActionsStrip::chip(VexoSuiteCommandKind kind) const
{
    // The returned pointer points into chips_ and is valid only until the next rebuild clears it.
    for (const Chip& c : chips_) {
        if (c.kind == kind) {
            return &c;
        }
    }
    return nullptr;
}

void VexoSuiteQuickActionsStrip::rebuild()
{
    chips_.clear();
    // Each sibling probed once per rebuild: the tool search first, the installation only when it fails.
    auto reachable = [this](A sibling) {
        // The current app is never offered as a target. The installation check runs only when the
        // tool search fails, because of short-circuiting.
        return sibling != currentApp_ && (VexoSuiteApps::isCLIAvailable(sibling) || VexoSuiteApps::isInstalled(sibling));
    };
    // Probing the three siblings up front means the loop makes no probe calls per chip.
    const bool shown[] = {reachable(A::vexoAskerel), reachable(A::vexoCarnith), reachable(A::vexoBrivel)};
    auto groupShown = [&](A sibling) {
        // Any sibling other than these two uses the third slot.
        return sibling == A::vexoAskerel ? shown[0] : sibling == A::vexoCarnith ? shown[1] : shown[2];
    };

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(content);
    // The row's minimum size becomes the sum of its chips, so a narrow strip scrolls instead of
    // squeezing them.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    if (compact_) {
        row->setSpacing(6);
        row->setContentsMargins(2, 0, 2, 0);
    } else {
        row->setSpacing(8);
        row->setContentsMargins(14, 7, 14, 7);
        auto* title = new QWidget;
        auto* titleRow = new QHBoxLayout(title);
        titleRow->setContentsMargins(0, 0, 2, 0);
        titleRow->setSpacing(5);
        titleRow->addWidget(new VexoSymbolIcon("square.grid.2x2.fill", vexoSymbolSide(10), VexoGlassTokens::textMuted()));
        auto* text = new VexoTextLine(vexoQString(vexoText("Suite Actions", "Suite Hızlı İşlemler", language_)),
                                      vexoSystemFont(10.5, QFont::Bold), VexoGlassTokens::textMuted());
        // Pinning the title to its own width stops the layout from clipping it.
        text->setMinimumWidth(text->sizeHint().width());
        text->setObjectName("stripTitle");
        titleRow->addWidget(text);
        row->addWidget(title, 0, Qt::AlignVCenter);
    }

    for (const ChipSpec& spec : kChips) {
        // A chip is shown only when its sibling is reachable and, in compact mode, only if it is
        // not marked hiddenWhenCompact.
        if (!groupShown(spec.sibling) || (compact_ && spec.hiddenWhenCompact)) {
            continue;
        }
        std::string en = spec.titleEN;
        std::string tr = spec.titleTR;
        bool emphasized = false;
        if (spec.kind == K::askerelThawAll) {
            // The thaw chip appears only when a summary exists and counts at least one frozen app.
            // Its title already ends in "(", so three frozen apps read "Thaw Apps (3)".
            if (!vmSummary_ || vmSummary_->frozenAppCount < 1) {
                continue;
            }
            const std::string count = std::to_string(vmSummary_->frozenAppCount);
            en += count + ")";
            tr += count + ")";
        } else if (spec.kind == K::carnithAllFrozen && killStatus_ && killStatus_->problematicCount >= 1) {
            const std::string count = std::to_string(killStatus_->problematicCount);
            en += " (" + count + ")";
            tr += " (" + count + ")";
            emphasized = true;
        }
        const QColor tint = spec.tint();
        // An emphasized chip gets a white foreground over a stronger tint: fill 0.30 instead of
        // 0.14, border 0.65 instead of 0.32.
        const QColor foreground = emphasized ? QColor(Qt::white) : tint;
        auto* button = new VexoShapeButton(-1, vexoWithOpacity(tint, emphasized ? 0.30 : 0.14),
                                           vexoWithOpacity(tint, emphasized ? 0.65 : 0.32));
        button->setObjectName(vexoQString(VexoSuiteCommandKinds::rawValue(spec.kind)));
        button->row()->setContentsMargins(compact_ ? 8 : 10, compact_ ? 4 : 5, compact_ ? 8 : 10, compact_ ? 4 : 5);
        button->row()->setSpacing(5);
        button->addContent(new VexoSymbolIcon(spec.symbol, vexoSymbolSide(compact_ ? 9.5 : 10.5), foreground));
        const QString title = vexoQString(vexoText(en, tr, language_));
        auto* label = new VexoTextLine(title, vexoSystemFont(compact_ ? 10 : 11, QFont::DemiBold), foreground);
        // A minimum width equal to the label's hint keeps the text from being clipped inside the
        // chip.
        label->setMinimumWidth(label->sizeHint().width());
        button->addContent(label);
        const QString help = vexoQString(vexoText(spec.helpEN, spec.helpTR, language_));
        button->setToolTip(help);
        chips_.push_back({spec.kind, spec.sibling, title, spec.symbol, tint, emphasized, help, button});
        const K kind = spec.kind;
        // The click looks the chip up by kind, because later push_back calls can reallocate chips_
        // and leave an earlier address stale. Using the button as the context object ends the
        // connection when the button is deleted.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, kind] {
            if (const Chip* pressed = chip(kind)) {
                press(*pressed);
            }
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    // The trailing stretch keeps the chips packed at the left when the viewport is wider than they
    // are.
    row->addStretch(1);

    // The old content is taken out of the scroll area and passed to vexoRetireWidget, so the new
    // row replaces it.
    vexoRetireWidget(scroll_->takeWidget());
    scroll_->setWidget(content);
    content->setAutoFillBackground(false); // the scroll area turned it on
    scroll_->setVisible(!chips_.empty());
    // With no chips the area is hidden and its height pinned to 0; otherwise its height is the
    // content's hinted height.
    scroll_->setFixedHeight(chips_.empty() ? 0 : content->sizeHint().height());
    // updateGeometry lets the parent layout pick up the new hints from sizeHint and
    // minimumSizeHint.
    updateGeometry();
    update();
}

void VexoSuiteQuickActionsStrip::press(const Chip& chip) const
{
    const ChipSpec& spec = specOf(chip.kind);
    if (spec.delivery != Delivery::trigger) {
        // The last argument is true only for sendToFront. A failed send reports the sibling as not
        // installed.
        const bool sent = VexoSuiteCommandBus::shared().send(chip.kind, currentApp_, chip.sibling, std::nullopt,
                                                             std::nullopt, std::nullopt, true,
                                                             spec.delivery == Delivery::sendToFront);
        // A copy: the host may replace or delete the strip from inside the call.
        if (const Feedback feedback = onFeedback_) {
            feedback(vexoQString(sent ? vexoText(spec.doneEN, spec.doneTR, language_)
                                      : notInstalledText(chip.sibling, language_)));
        }
        return;
    }
    // The run keeps its own copies: it reports even after the strip is gone.
    const VexoLanguage language = language_;
    const Feedback feedback = onFeedback_;
    const std::string doneEN = spec.doneEN;
    const std::string doneTR = spec.doneTR;
    const A sibling = chip.sibling;
    // Trigger commands run in the background, and the result comes back through the callback.
    VexoSuiteWidgetCommands::executeInBackground(
        chip.kind, currentApp_, sibling, [language, feedback, doneEN, doneTR, sibling](const VexoSuiteCommandResult& result) {
            // The text is chosen in order: the result's own summary, then the done text when it
            // succeeded, then a "<name> CLI is unavailable" message.
            std::string text;
            if (!result.summary.empty()) {
                text = result.summary;
            } else if (result.succeeded) {
                text = vexoText(doneEN, doneTR, language);
            } else {
                const std::string name = VexoSuiteApps::rawValue(sibling);
                text = vexoText(name + " CLI is unavailable", name + " CLI bulunamadı", language);
            }
            if (feedback) {
                feedback(vexoQString(text));
            }
        });
}

QSize VexoSuiteQuickActionsStrip::sizeHint() const
{
    if (chips_.empty()) {
        // An empty strip asks for no space, so hosts can leave it in their layout.
        return {0, 0};
    }
    return scroll_->widget()->sizeHint();
}

QSize VexoSuiteQuickActionsStrip::minimumSizeHint() const
{
    // A zero minimum width lets the strip shrink to any width; the chips then scroll.
    return {0, chips_.empty() ? 0 : scroll_->widget()->sizeHint().height()};
}

void VexoSuiteQuickActionsStrip::paintEvent(QPaintEvent*)
{
    // Only the full strip paints a surface behind the chips; the compact strip stays transparent
    // over its host.
    if (chips_.empty() || compact_) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), VexoGlassTokens::surface1());
}
