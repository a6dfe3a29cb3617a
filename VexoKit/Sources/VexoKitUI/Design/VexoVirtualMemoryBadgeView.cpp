/*
 * Builds the virtual-memory widgets: a compact header pill and a fuller gauge card, each rebuilt
 * from a VexoVirtualMemorySummary whenever setSummary is called. The namespaced free functions
 * turn a summary into colours, titles, gauge values and stat-pill texts without touching any
 * widget. The anonymous helpers turn those values into panels, bars, capsules and buttons. On the
 * card, the buttons leave the process: Smart Offload and Thaw run VexoAskerel commands in the
 * background and report through the feedback callback, while Disk Lab posts a command on the suite
 * command bus. Each rebuild throws away the old child widgets, makes a fresh tree, and gives every
 * part an object name.
 */
#include "VexoKitUI/Design/VexoVirtualMemoryBadgeView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <string>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/DistributedNotificationCenter.h"
#include "VexoKit/Platform/Uuid.h"
#include "VexoKit/System/VexoSuiteCLIBridge.h"
#include "VexoKit/System/VexoSuiteCommandBus.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoFlowLayout.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"

namespace VexoVirtualMemoryViews {

namespace {

QString bytes(std::int64_t count) { return vexoQString(VexoByteFormatter::format(count)); }

QString text(const char* en, const char* tr, VexoLanguage language) { return vexoQString(vexoText(en, tr, language)); }

// Returns nullopt for an empty list, so the stat pill shows no detail line; otherwise the names
// are joined with ", ".
std::optional<QString> joined(const std::vector<std::string>& names)
{
    if (names.empty()) {
        return std::nullopt;
    }
    QStringList list;
    for (const auto& name : names) {
        list << vexoQString(name);
    }
    return list.join(", ");
}

// True when any pool, sparse disk or RAM disk is counted; a count of zero or below counts as none.
bool anyVirtualDisk(const VexoVirtualMemorySummary& s)
{
    return s.activeDiskPoolCount >= 1 || s.mountedSparseDiskCount >= 1 || s.mountedRAMDiskCount >= 1;
}

} // namespace

// The order settles overlaps: critical pressure beats an active VexoAskerel expansion, which beats
// warning pressure. For example, warning pressure with the expansion active comes out violet, not
// the warning colour.
QColor pillStatusColor(const VexoVirtualMemorySummary& summary)
{
    if (summary.pressureLevel == "critical") {
        return VexoGlassTokens::danger();
    }
    if (summary.isVexoAskerelVirtualExpansionActive()) {
        return VexoSuiteTints::violet();
    }
    if (summary.pressureLevel == "warning") {
        return VexoGlassTokens::warning();
    }
    return VexoSuiteTints::cyan();
}

QString pillTitle(const VexoVirtualMemorySummary& summary, VexoLanguage language)
{
    const QString word = text("VM", "Sanal Bellek", language);
    const std::string badge = summary.compactBadgeText();
    // An empty compact text gives "VM ON" in English; otherwise the result is "VM: " followed by
    // the badge text.
    return badge.empty() ? word + " ON" : word + ": " + vexoQString(badge);
}

QString pillSymbol(const VexoVirtualMemorySummary& summary)
{
    return summary.isVexoAskerelVirtualExpansionActive() ? "externaldrive.badge.timemachine" : "memorychip";
}

// Unlike the pill, this looks at mounted disks and swap use rather than the expansion flag, and it
// ignores warning pressure; with nothing in use it returns the success colour.
QColor cardStatusColor(const VexoVirtualMemorySummary& summary)
{
    if (summary.pressureLevel == "critical") {
        return VexoGlassTokens::danger();
    }
    if (anyVirtualDisk(summary)) {
        return VexoSuiteTints::violet();
    }
    if (summary.swapUsedBytes >= 1) {
        return VexoSuiteTints::cyan();
    }
    return VexoGlassTokens::success();
}

// Rounds halves away from zero, so 49.5 shows as 50.
long percentRounded(double percent) { return std::lround(percent); }

// The fraction is the percent divided by 100 and is not clamped here; gaugeBar clamps it when it
// sets the track.
Gauge physicalGauge(const VexoVirtualMemorySummary& summary, VexoLanguage language, const QColor& accent)
{
    const double p = summary.physicalUsedPercent();
    return {text("Physical RAM", "Fiziksel RAM", language),
            bytes(summary.physicalUsedBytes) + " / " + bytes(summary.physicalTotalBytes) + " ("
                + QString::number(percentRounded(p)) + "%)",
            p / 100, accent};
}

Gauge virtualGauge(const VexoVirtualMemorySummary& summary, VexoLanguage language)
{
    const double v = summary.virtualUsedPercent();
    const std::int64_t allocated = summary.totalVirtualAllocatedBytes();
    // With nothing allocated, the value reads as standby instead of "0 B / 0 B", but the fraction
    // still comes from virtualUsedPercent.
    const QString value = allocated < 1 ? text("0 B (Standby)", "0 B (Boşta)", language)
                                        : bytes(summary.totalVirtualUsedBytes()) + " / " + bytes(allocated) + " ("
                                              + QString::number(percentRounded(v)) + "%)";
    return {text("Virtual RAM Area (Swap + VexoAskerel)", "Sanal RAM Alanı (Swap + VexoAskerel)", language), value,
            v / 100, cardStatusColor(summary)};
}

// A non-finite fraction gives zero width. Any positive fraction gets at least 4 so a tiny share
// stays visible: 0.001 of a 200 track is 0.2, drawn as 4, while 1.5 clamps to the full 200 and a
// negative fraction gives 0.
double gaugeFillWidth(double fraction, double trackWidth)
{
    if (!std::isfinite(fraction)) {
        return 0;
    }
    return std::max(fraction > 0 ? 4.0 : 0.0, std::clamp(fraction, 0.0, 1.0) * trackWidth);
}

std::vector<StatPill> statPills(const VexoVirtualMemorySummary& s, VexoLanguage language)
{
    std::vector<StatPill> pills;

    // The swap pill's texts are the same in every language.
    QString swapLabel = "Linux Swap";
    if (s.swapFileCount >= 1) {
        swapLabel += " (" + QString::number(s.swapFileCount) + ")";
    }
    std::optional<QString> swapDetail;
    if (s.swapTotalBytes >= 1) {
        // The share of swap in use is clamped to 0–100 before rounding: 3 GB used of 2 GB shows
        // 100%, and a negative ratio shows 0%.
        const double ratio = static_cast<double>(s.swapUsedBytes) / static_cast<double>(s.swapTotalBytes) * 100;
        const long share = ratio < 0 ? 0 : std::lround(std::min(ratio, 100.0));
        swapDetail = QString::number(share) + "% • " + (s.swapEncrypted ? "AES-XTS" : "plain");
    }
    // The swap pill is always present, tinted cyan only while some swap is in use.
    pills.push_back({swapLabel, bytes(s.swapUsedBytes) + " / " + bytes(s.swapTotalBytes), swapDetail,
                     s.swapUsedBytes >= 1 ? VexoSuiteTints::cyan() : VexoGlassTokens::textSecondary()});

    const QString off = text("Off", "Kapalı", language);
    // Each disk pill shows "Off" while its count is below one; otherwise it shows actual over
    // virtual bytes, with the names as its detail.
    pills.push_back({text("mmap Disk Pools", "Disk Bellek Havuzu", language),
                     s.activeDiskPoolCount < 1 ? off
                                               : bytes(s.diskPoolActualDiskBytes) + " / " + bytes(s.diskPoolVirtualBytes),
                     joined(s.diskPoolNames),
                     s.activeDiskPoolCount >= 1 ? VexoSuiteTints::violet() : VexoGlassTokens::textMuted()});
    pills.push_back({text("Virtual APFS Disk", "Sanal APFS Disk", language),
                     s.mountedSparseDiskCount < 1 ? off
                                                  : bytes(s.sparseDiskActualBytes) + " / " + bytes(s.sparseDiskVirtualBytes),
                     joined(s.sparseDiskNames),
                     s.mountedSparseDiskCount >= 1 ? VexoSuiteTints::teal() : VexoGlassTokens::textMuted()});

    // When any memory has been reclaimed from frozen apps, that figure takes the detail slot ahead
    // of the RAM-disk names.
    std::optional<QString> ramDetail;
    if (s.reclaimedFromFrozenBytes >= 1) {
        ramDetail = "↓ " + bytes(s.reclaimedFromFrozenBytes);
    } else {
        ramDetail = joined(s.ramDiskNames);
    }
    // Without a mounted RAM disk, the value is the frozen-app count, such as "3 frozen". The tint
    // turns to the warning colour when there is either a RAM disk or a frozen app.
    pills.push_back({text("RAM-Disk / Frozen", "RAM-Disk / Donuk", language),
                     s.mountedRAMDiskCount < 1
                         ? QString::number(s.frozenAppCount) + " " + text("frozen", "donuk", language)
                         : bytes(s.ramDiskTotalBytes),
                     ramDetail,
                     s.mountedRAMDiskCount >= 1 || s.frozenAppCount >= 1 ? VexoGlassTokens::warning()
                                                                         : VexoGlassTokens::textMuted()});
    // Always four pills, in this order: swap, disk pools, APFS disk, RAM disk.
    return pills;
}

// Asks VexoAskerel to open its Disk Lab by writing a command to the suite bus and then waking or
// launching the app. Nothing is written when the app is neither running nor installed.
void openDiskLab(VexoSuiteApp sourceApp)
{
    constexpr VexoSuiteApp target = VexoSuiteApp::vexoAskerel;
    VexoSuiteCommandBus& bus = VexoSuiteCommandBus::shared();
    // A fresh id and the current time stamp the envelope; the three optional fields stay empty for
    // this command.
    const VexoSuiteCommandEnvelope envelope{vexo::uuid::make(), vexo::Date::now(), sourceApp, target,
                                            VexoSuiteCommandKind::askerelOpenDiskLab, std::nullopt, std::nullopt,
                                            std::nullopt};
    // Checked before enqueueing, so no command is queued for an app that is stopped and not
    // installed.
    const bool running = VexoSuiteApps::isRunning(target);
    if (!running && !VexoSuiteApps::isInstalled(target)) {
        return;
    }
    // The bus's own write: its folder and file modes, link checks and claim rules hold here too.
    if (!bus.enqueue(envelope)) {
        return;
    }
    // A running app is first told through a distributed notification that its mailbox has a
    // command, and then launch is called as well.
    if (running) {
        vexo::DistributedNotificationCenter::shared().post(VexoSuiteCommandBus::notificationName(target));
        VexoSuiteApps::launch(target);
        return;
    }
    // Not running: the mailbox waits for the start, which launch() makes from the installed entry.
    if (VexoSuiteApps::installedURL(target)) {
        VexoSuiteApps::launch(target);
    }
}

} // namespace VexoVirtualMemoryViews

namespace {

using namespace VexoVirtualMemoryViews;

// A non-interactive button with a transparent border and a single text line. The line's minimum
// width is its full hint width, so the badge text is never squeezed.
VexoShapeButton* capsuleBadge(const QString& label, const QFont& font, const QColor& textColor, const QColor& fill,
                              int horizontal, int vertical)
{
    auto* badge = new VexoShapeButton(-1, fill, QColor(Qt::transparent));
    badge->setInteractive(false);
    badge->row()->setContentsMargins(horizontal, vertical, horizontal, vertical);
    auto* line = new VexoTextLine(label, font, textColor);
    line->setMinimumWidth(line->sizeHint().width());
    badge->addContent(line);
    return badge;
}

// A rounded panel behind a vertical stack.
class Panel : public QWidget {
public:
    Panel(double radius, const QColor& fill) : radius_(radius), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The same continuous rounded path the version sheet uses, filled across the whole panel.
        painter.fillPath(vexoContinuousRoundedRect(QRectF(rect()), radius_), fill_);
    }

private:
    double radius_;
    QColor fill_;
};

// The title and value share a row in which the title takes the stretch and the value keeps its
// full width; a track of height 6 below it shows the fraction.
QWidget* gaugeBar(const Gauge& gauge)
{
    auto* bar = new QWidget;
    auto* stack = new QVBoxLayout(bar);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* title = new VexoTextLine(gauge.title, vexoSystemFont(VexoTextStyle::caption2, QFont::Bold),
                                   VexoGlassTokens::textSecondary());
    title->setObjectName("gaugeTitle");
    auto* value = new VexoTextLine(gauge.value, vexoMonospacedFont(10.5, QFont::DemiBold), VexoGlassTokens::textPrimary());
    value->setObjectName("gaugeValue");
    value->setMinimumWidth(value->sizeHint().width());
    row->addWidget(title, 1);
    row->addWidget(value);
    stack->addLayout(row);
    auto* track = new VexoProgressTrack(6, vexoWithOpacity(Qt::white, 0.08), gauge.tint, vexoWithOpacity(gauge.tint, 0.55));
    track->setObjectName("gaugeTrack");
    // The fill is clamped to 0–1, and the second argument is 4 for any positive fraction and 0
    // otherwise, the same 4-or-0 choice as gaugeFillWidth.
    track->setFill(std::clamp(gauge.fraction, 0.0, 1.0), gauge.fraction > 0 ? 4 : 0);
    stack->addWidget(track);
    return bar;
}

// The label and value are always shown. The detail line appears only when it is present and
// non-empty, and it is elided in the middle so both ends of a long name list stay readable.
QWidget* statPill(const StatPill& pill)
{
    auto* panel = new Panel(8, VexoGlassTokens::surface1());
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(9, 7, 9, 7);
    stack->setSpacing(2);
    auto* label = new VexoTextLine(pill.label, vexoSystemFont(9.5), VexoGlassTokens::textMuted());
    label->setObjectName("statLabel");
    auto* value = new VexoTextLine(pill.value, vexoMonospacedFont(10.5, QFont::Bold), pill.tint);
    value->setObjectName("statValue");
    value->setMinimumScale(0.8);
    stack->addWidget(label);
    stack->addWidget(value);
    if (pill.detail && !pill.detail->isEmpty()) {
        auto* detail = new VexoTextLine(*pill.detail, vexoMonospacedFont(9), VexoGlassTokens::textSecondary());
        detail->setObjectName("statDetail");
        detail->setElideMode(Qt::ElideMiddle);
        stack->addWidget(detail);
    }
    return panel;
}

// The title badges beside the action row when both fit on one line, above it otherwise.
class HeaderLayout : public QLayout {
public:
    // Badges become item 0 and actions, when given, item 1; badges() and actions() rely on that
    // order.
    HeaderLayout(QWidget* badges, QWidget* actions, QWidget* parent) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        addWidget(badges);
        if (actions) {
            addWidget(actions);
        }
    }
    // Deletes the layout items only; the widgets they wrap stay with the parent widget.
    ~HeaderLayout() override
    {
        while (QLayoutItem* item = takeAt(0)) {
            delete item;
        }
    }

    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override
    {
        // An out-of-range index gives null, which ends the destructor's loop.
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }

    // Wide when the badge width, an 8 gap and the action width all fit. For example, badges of 300
    // and actions of 180 need 488, so a width of 480 stacks them.
    bool fitsWide(int width) const
    {
        int needed = badges()->sizeHint().width();
        if (actions()) {
            needed += 8 + actions()->sizeHint().width();
        }
        return needed <= width;
    }
    QSize sizeHint() const override
    {
        int width = badges()->sizeHint().width();
        int height = badges()->sizeHint().height();
        if (actions()) {
            width += 8 + actions()->sizeHint().width();
            height = std::max(height, actions()->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override
    {
        // The height follows the width; see heightForWidth.
        return {actions() ? actions()->sizeHint().width() : 0, sizeHint().height()};
    }
    // Runs the same arrangement without placing anything, so the height reported matches what
    // setGeometry will use.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    QLayoutItem* badges() const { return items_.value(0); }
    QLayoutItem* actions() const { return items_.value(1); }

    // Returns the height used. In wide mode both parts are centred vertically in the taller
    // height, with badges at the left and actions flush right. In narrow mode the badges take the
    // full width at their height-for-width, and the actions sit 8 below at natural size, aligned
    // left.
    int arrange(const QRect& rect, bool apply) const
    {
        const QSize actionSize = actions() ? actions()->sizeHint() : QSize();
        if (fitsWide(rect.width())) {
            const QSize badgeSize = badges()->sizeHint();
            const int height = std::max(badgeSize.height(), actionSize.height());
            if (apply) {
                badges()->setGeometry(QRect(rect.x(), rect.y() + (height - badgeSize.height()) / 2,
                                            badgeSize.width(), badgeSize.height()));
                if (actions()) {
                    actions()->setGeometry(QRect(rect.right() + 1 - actionSize.width(),
                                                 rect.y() + (height - actionSize.height()) / 2, actionSize.width(),
                                                 actionSize.height()));
                }
            }
            return height;
        }
        const int badgeHeight = badges()->heightForWidth(rect.width());
        int height = badgeHeight;
        if (apply) {
            badges()->setGeometry(QRect(rect.x(), rect.y(), rect.width(), badgeHeight));
        }
        if (actions()) {
            if (apply) {
                actions()->setGeometry(QRect(rect.x(), rect.y() + badgeHeight + 8, actionSize.width(), actionSize.height()));
            }
            height += 8 + actionSize.height();
        }
        return height;
    }

    QList<QLayoutItem*> items_;
};

// An active button uses the stronger surface and border; each button holds an icon and then a
// label kept at full width.
VexoShapeButton* glassButton(const QString& title, const QString& symbol, bool isActive)
{
    auto* button = new VexoShapeButton(8, isActive ? VexoGlassTokens::surface3() : VexoGlassTokens::surface2(),
                                       isActive ? VexoGlassTokens::borderStrong() : VexoGlassTokens::borderSubtle());
    button->setPressedOpacity(0.78);
    button->row()->setContentsMargins(11, 6, 11, 6);
    button->row()->setSpacing(4);
    const QFont font = vexoSystemFont(VexoTextStyle::caption2, QFont::Bold);
    button->addContent(new VexoSymbolIcon(symbol, vexoSymbolSide(VexoTextStyle::caption2), VexoGlassTokens::textPrimary()));
    auto* label = new VexoTextLine(title, font, VexoGlassTokens::textPrimary());
    label->setMinimumWidth(label->sizeHint().width());
    button->addContent(label);
    return button;
}

} // namespace

// -- pill -----------------------------------------------------------------------------------------------

VexoVirtualMemoryHeaderPill::VexoVirtualMemoryHeaderPill(const VexoVirtualMemorySummary& summary,
                                                         VexoLanguage language, Action onTap, QWidget* parent)
    : VexoShapeButton(-1, QColor(), QColor(), parent), summary_(summary), language_(language), onTap_(std::move(onTap))
{
    // A click runs onTap when one is given and launches VexoAskerel otherwise; the summary-driven
    // content is built at the end.
    row()->setContentsMargins(9, 4, 9, 4);
    row()->setSpacing(5);
    setToolTip(vexoQString(vexoText("Virtual Memory active — click to open VexoAskerel",
                                    "Sanal Bellek aktif — VexoAskerel ile yönetmek için tıklayın", language_)));
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (const Action tap = onTap_) {
            tap(); // a copy: the host may delete the pill from inside the call
        } else {
            VexoSuiteApps::launch(VexoSuiteApp::vexoAskerel);
        }
    });
    rebuild();
}

// Any new summary rebuilds the content, even one equal to the current summary.
void VexoVirtualMemoryHeaderPill::setSummary(const VexoVirtualMemorySummary& summary)
{
    summary_ = summary;
    rebuild();
}

void VexoVirtualMemoryHeaderPill::rebuild()
{
    // Deletes every widget and item in the row before adding the fresh dot, symbol and title, so
    // repeated rebuilds do not stack content.
    while (QLayoutItem* item = row()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor status = statusColor();
    auto* dot = new VexoStatusDot(6, status);
    dot->setObjectName("dot");
    addContent(dot);
    auto* symbol = new VexoSymbolIcon(pillSymbol(summary_), vexoSymbolSide(10), status);
    symbol->setObjectName("symbol");
    addContent(symbol);
    auto* label = new VexoTextLine(title(), vexoMonospacedFont(11, QFont::DemiBold), status);
    label->setObjectName("title");
    label->setMinimumWidth(label->sizeHint().width());
    addContent(label);
    // The fill and border are the status colour at 20% and 45% opacity, so the whole pill follows
    // the same colour as its dot and text.
    setColors(vexoWithOpacity(status, 0.2), vexoWithOpacity(status, 0.45));
    // The title width can change with the summary, so the size hint is refreshed.
    updateGeometry();
    update();
}

// -- card -----------------------------------------------------------------------------------------------

VexoVirtualMemoryGaugeCard::VexoVirtualMemoryGaugeCard(const VexoVirtualMemorySummary& summary, VexoLanguage language,
                                                       const QColor& accentColor, VexoSuiteApp sourceApp,
                                                       Feedback onFeedback, QWidget* parent)
    : QWidget(parent), summary_(summary), language_(language), accent_(accentColor), sourceApp_(sourceApp),
      onFeedback_(std::move(onFeedback))
{
    // The outer layout holds only card_, and each rebuild puts a new card in it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void VexoVirtualMemoryGaugeCard::setSummary(const VexoVirtualMemorySummary& summary)
{
    summary_ = summary;
    rebuild();
}

// Looks up the header's layout each time, so the answer reflects the latest rebuild and the
// header's present width; it is false before a card or header exists.
bool VexoVirtualMemoryGaugeCard::isHeaderWide() const
{
    const auto* header = card_ ? card_->findChild<QWidget*>("header") : nullptr;
    const auto* layout = header ? dynamic_cast<const HeaderLayout*>(header->layout()) : nullptr;
    return layout && layout->fitsWide(header->width());
}

// The completion keeps its own copies of language, callback and texts rather than this, so it does
// not need the card to still exist when the result comes back.
void VexoVirtualMemoryGaugeCard::execute(VexoSuiteCommandKind kind, const std::string& doneEN,
                                         const std::string& doneTR) const
{
    const VexoLanguage language = language_;
    const Feedback feedback = onFeedback_;
    VexoSuiteWidgetCommands::executeInBackground(
        kind, sourceApp_, VexoSuiteApp::vexoAskerel,
        [language, feedback, doneEN, doneTR](const VexoSuiteCommandResult& result) {
            if (!feedback) {
                return;
            }
            // A success with an empty summary shows the given done text; any other result shows
            // its own summary, even when that summary is empty.
            if (result.succeeded && result.summary.empty()) {
                feedback(vexoQString(vexoText(doneEN, doneTR, language)));
            } else {
                feedback(vexoQString(result.summary));
            }
        });
}

void VexoVirtualMemoryGaugeCard::rebuild()
{
    // Retires the previous card first; everything below is rebuilt from summary_.
    vexoRetireWidget(card_);
    const VexoVirtualMemorySummary& s = summary_;
    const QColor status = statusColor();
    const bool vmActive = s.isAnyVirtualMemoryActive();

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto* badges = new QWidget;
    badges->setObjectName("titleBadges");
    auto* flow = new VexoFlowLayout(7, 5, badges);
    {
        auto* title = new QWidget;
        title->setObjectName("title");
        auto* row = new QHBoxLayout(title);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new VexoSymbolIcon("externaldrive.badge.timemachine", vexoSymbolSide(VexoTextStyle::subheadline),
                                          status));
        auto* text = new VexoTextLine(vexoQString(vexoText("Virtual Memory & VexoAskerel Pools",
                                                           "Sanal Bellek & VexoAskerel Havuzları", language_)),
                                      vexoSystemFont(VexoTextStyle::subheadline, QFont::Bold),
                                      VexoGlassTokens::textPrimary());
        text->setMinimumWidth(text->sizeHint().width());
        row->addWidget(text);
        // A fixed width keeps the title whole, so the flow wraps the badges onto new lines instead
        // of squeezing the title.
        title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        flow->addWidget(title);
    }
    // Shows ACTIVE when any virtual memory is in use and STANDBY otherwise, drawn in the status
    // colour.
    auto* statusBadge = capsuleBadge(vexoQString(vmActive ? vexoText("ACTIVE", "AÇIK", language_)
                                                         : vexoText("STANDBY", "HAZIR", language_)),
                                     vexoMonospacedFont(9.5, QFont::Bold), status, vexoWithOpacity(status, 0.22), 7, 2);
    statusBadge->setObjectName("statusBadge");
    flow->addWidget(statusBadge);
    if (s.isVexoAskerelRunning) {
        // Not looked up: the host's own strings would hold it, and the kit has none of those.
        auto* live = capsuleBadge("VexoAskerel Live", vexoSystemFont(9.5, QFont::DemiBold), VexoGlassTokens::success(),
                                  vexoWithOpacity(VexoGlassTokens::success(), 0.18), 6, 2);
        live->setObjectName("liveBadge");
        flow->addWidget(live);
    }
    // The effective-capacity badge appears only once some virtual space is allocated.
    if (s.totalVirtualAllocatedBytes() >= 1) {
        auto* capacity = capsuleBadge(vexoQString(vexoText("Effective: ", "Efektif: ", language_)
                                                  + VexoByteFormatter::format(s.totalEffectiveMemoryCapacityBytes())),
                                      vexoMonospacedFont(9.5, QFont::DemiBold), VexoGlassTokens::textSecondary(),
                                      VexoGlassTokens::surface2(), 6, 2);
        capacity->setObjectName("capacityBadge");
        flow->addWidget(capacity);
    }

    QWidget* actions = nullptr;
    constexpr VexoSuiteApp askerel = VexoSuiteApp::vexoAskerel;
    const bool installed = VexoSuiteApps::isInstalled(askerel);
    // The actions appear when the CLI is available or the app is installed. Smart Offload and Thaw
    // go through background commands, while Disk Lab needs the installed app.
    if (VexoSuiteApps::isCLIAvailable(askerel) || installed) {
        actions = new QWidget;
        actions->setObjectName("actions");
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* offload = glassButton(vexoQString(vexoText("Smart Offload", "Akıllı RAM Aç", language_)), "bolt.fill", true);
        offload->setObjectName("smartOffload");
        // The button is the connection's context object, so the connection ends when a later
        // rebuild deletes the button.
        QObject::connect(offload, &QAbstractButton::clicked, offload, [this] {
            execute(VexoSuiteCommandKind::askerelSmartOffload, "Completed VexoAskerel Smart RAM Offload",
                    "VexoAskerel Akıllı RAM Açma tamamlandı");
        });
        row->addWidget(offload);
        // Thaw appears only when there is at least one frozen app, and its label carries the
        // count, as in "Thaw (3)".
        if (s.frozenAppCount >= 1) {
            const std::string count = std::to_string(s.frozenAppCount);
            auto* thaw = glassButton(vexoQString(vexoText("Thaw (" + count + ")", "Uyandır (" + count + ")", language_)),
                                     "sun.max.fill", false);
            thaw->setObjectName("thaw");
            QObject::connect(thaw, &QAbstractButton::clicked, thaw, [this] {
                execute(VexoSuiteCommandKind::askerelThawAll, "Thawed all frozen apps via VexoAskerel CLI",
                        "VexoAskerel CLI ile donuk uygulamalar uyandırıldı");
            });
            row->addWidget(thaw);
        }
        if (installed) {
            auto* diskLab = glassButton(vexoQString(vexoText("Disk Lab", "Disk Lab", language_)),
                                        "externaldrive.badge.timemachine", false);
            diskLab->setObjectName("diskLab");
            const VexoSuiteApp source = sourceApp_;
            // Captures the source app by value rather than this, so the click does not touch the
            // card.
            QObject::connect(diskLab, &QAbstractButton::clicked, diskLab, [source] { openDiskLab(source); });
            row->addWidget(diskLab);
        }
    }
    auto* header = new QWidget;
    header->setObjectName("header");
    // The layout installs itself on the header and takes badges and actions as its items;
    // isHeaderWide finds it through the header's object name.
    new HeaderLayout(badges, actions, header);
    QSizePolicy headerPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height-for-width lets the parent give the header more height when the badges and actions
    // stack.
    headerPolicy.setHeightForWidth(true);
    header->setSizePolicy(headerPolicy);
    stack->addWidget(header);

    auto* gauges = new QWidget;
    gauges->setObjectName("gauges");
    auto* gaugeGrid = new VexoAdaptiveGridLayout(260, 14, 10, gauges);
    // The physical gauge uses the caller's accent, while the virtual gauge takes the card's status
    // colour inside virtualGauge.
    auto* physical = gaugeBar(physicalGauge(s, language_, accent_));
    physical->setObjectName("physicalGauge");
    gaugeGrid->addWidget(physical);
    auto* virtualArea = gaugeBar(virtualGauge(s, language_));
    virtualArea->setObjectName("virtualGauge");
    gaugeGrid->addWidget(virtualArea);
    stack->addWidget(gauges);

    auto* stats = new QWidget;
    stats->setObjectName("stats");
    auto* statGrid = new VexoAdaptiveGridLayout(155, 8, 8, stats);
    int index = 1;
    // The pills are named stat1 to stat4, in statPills order.
    for (const StatPill& pill : statPills(s, language_)) {
        QWidget* widget = statPill(pill);
        widget->setObjectName(QString("stat%1").arg(index++));
        statGrid->addWidget(widget);
    }
    stack->addWidget(stats);

    // The new glass card wraps the content, becomes card_ and is added to the outer layout.
    card_ = new VexoGlassCard(14, 13, content, this);
    layout()->addWidget(card_);
    updateGeometry();
    update();
}
