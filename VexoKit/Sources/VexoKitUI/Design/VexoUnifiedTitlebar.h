// The unified window chrome: a frameless window whose content runs up to its top edge, with the kit's own
// close, minimise and zoom buttons floating over it, the measured place of those buttons for header bars and
// sidebars, a header that moves the window, resize edges, and an invisible focus sink.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

enum class VexoUnifiedTitlebarMode : std::uint8_t { unifiedHeader, fullHeightSidebar };

// Lengths in pixels, vertical values measured down from the window's top edge.
struct VexoUnifiedTitlebarMetrics {
    double leadingClearance = 93;
    double trafficLightCenterY = 26;
    double trafficLightBottomY = 33;
    double sidebarTopClearance = 37;
    bool isFullScreen = false;

    static constexpr double standardHeight = 52;
    static constexpr double fallbackLeadingClearance = 93;
    static constexpr double fullscreenLeadingMargin = 16;
    static constexpr double trafficLightGap = 14;
    static constexpr double sidebarTrafficLightVerticalGap = 14;

    // Zero or negative inputs take the fallbacks (93, 26 and 23); in full screen the buttons are not there.
    static VexoUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                double trafficLightBottomY, bool isFullScreen,
                                                double fullscreenLeading, double gap, double sidebarVerticalGap);

    friend bool operator==(const VexoUnifiedTitlebarMetrics&, const VexoUnifiedTitlebarMetrics&) = default;
};

// The window marker that stands for the unified toolbar: it gives the top band its 52-pixel height.
inline constexpr char vexoUnifiedTitlebarIdentifier[] = "com.vexora.unifiedTitlebar";

namespace VexoUnifiedTitlebar {

// The window's marker ("toolbar identifier"), empty for none. Another component may have set its own.
std::string toolbarIdentifier(const QWidget* window);
void setToolbarIdentifier(QWidget* window, const std::string& identifier);
// 52 with the unified marker, 28 without.
double bandHeight(const QWidget* window);

// The palette a window without one of its own gets.
QPalette darkPalette();

} // namespace VexoUnifiedTitlebar

// One of the three round window buttons. A disabled one is a dimmed grey disc.
class VexoWindowButton : public QAbstractButton {
public:
    enum class Kind : std::uint8_t { close, minimize, zoom };
    static constexpr int diameter = 14;

    VexoWindowButton(Kind kind, QWidget* window);
    Kind kind() const { return kind_; }
    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // "Close", "Minimize" or "Zoom" in the user's language: the buttons show no text.
    void updateAccessibleName();

    Kind kind_;
    bool hovered_ = false;
};

// The kit's window button of that kind on the window, or nothing before the chrome is configured.
VexoWindowButton* vexoStandardWindowButton(const QWidget* window, VexoWindowButton::Kind kind);

// The chrome for a mode: frameless (other flags stay), the kit's dark palette unless the window has its own,
// the unified marker added (unifiedHeader) or removed when it is ours (fullHeightSidebar), the window buttons,
// the resize edges and the focus sink. Configuring twice reuses what is there.
void vexoConfigureUnifiedTitlebar(QWidget* window, VexoUnifiedTitlebarMode mode);

// Where the window buttons are now, or the full-screen values.
VexoUnifiedTitlebarMetrics vexoMeasureTitlebarMetrics(const QWidget* window, double fullscreenLeading, double gap);

// An invisible zero-size child that holds the keyboard focus without showing a focus frame; never in the Tab
// chain, clicks pass through it, and Tab moves the focus on to the content.
class VexoInitialFocusSink : public QWidget {
public:
    explicit VexoInitialFocusSink(QWidget* window);

protected:
    bool event(QEvent* event) override;
};

// Finds or adds the window's focus sink; it takes the focus when nothing else holds it yet.
VexoInitialFocusSink* vexoInstallInitialFocusSinkIfNeeded(QWidget* window);

// The metrics of one window, published only when they change.
class VexoTitlebarMetricsStore : public QObject {
public:
    using Observer = std::function<void(const VexoUnifiedTitlebarMetrics&)>;

    explicit VexoTitlebarMetricsStore(QWidget* window);

    const VexoUnifiedTitlebarMetrics& metrics() const { return metrics_; }
    void setMetrics(const VexoUnifiedTitlebarMetrics& metrics);
    // The observer lives as long as `context`.
    void observe(QObject* context, Observer observer);

    // The store of the window that `widget` is in, or nothing.
    static VexoTitlebarMetricsStore* of(const QWidget* widget);

private:
    VexoUnifiedTitlebarMetrics metrics_;
    std::vector<std::pair<QPointer<QObject>, Observer>> observers_;
};

// Makes the window a unified-titlebar window: configures its chrome, then keeps its metrics store up to date
// as it changes size, state or activation, and moves a spurious first focus onto the focus sink once per
// showing. Applying it again updates the values.
VexoTitlebarMetricsStore* vexoUnifiedTitlebarWindow(QWidget* window, VexoUnifiedTitlebarMode mode,
                                                    double fullscreenLeading, double trafficLightGap);

// What a double-click on a header does, from the desktop's setting.
enum class VexoTitlebarDoubleClickAction : std::uint8_t { zoom, minimize, none };
// 'minimize' and 'none' as named; anything else, or no setting, zooms.
VexoTitlebarDoubleClickAction vexoTitlebarDoubleClickAction(const std::optional<std::string>& setting);
// The desktop's setting (GNOME's action-double-click-titlebar); nothing when its schema is not installed.
std::optional<std::string> vexoTitlebarDoubleClickSetting();

// A surface that moves its window when dragged and zooms, minimises or does nothing on a double-click.
class VexoWindowDragArea : public QWidget {
public:
    explicit VexoWindowDragArea(QWidget* parent = nullptr);

    // Shared with containers whose unhandled clicks should act the same.
    static void handlePress(QWidget* source, QMouseEvent* event);
    static void handleMove(QWidget* source, QMouseEvent* event);
    static void handleDoubleClick(QWidget* source, QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A header row in the top band: its content keeps clear of the window buttons, it is at least minHeight
// high, paints its background colour, and its empty parts move the window.
class VexoUnifiedHeaderBar : public QWidget {
public:
    VexoUnifiedHeaderBar(QWidget* content, double minHeight, double trailingPadding, double verticalPadding,
                         QColor backgroundColor, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    const VexoUnifiedTitlebarMetrics& appliedMetrics() const { return metrics_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void attachToStore();
    void apply(const VexoUnifiedTitlebarMetrics& metrics);

    QWidget* content_;
    double trailingPadding_;
    double verticalPadding_;
    QColor backgroundColor_;
    VexoWindowDragArea* dragArea_;
    QPointer<VexoTitlebarMetricsStore> store_;
    VexoUnifiedTitlebarMetrics metrics_;
};

// A sidebar container padded down below the window buttons: extraTop plus the measured clearance.
class VexoSidebarTitlebarClearance : public QWidget {
public:
    VexoSidebarTitlebarClearance(QWidget* content, double extraTop, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    double topPadding() const;

protected:
    bool event(QEvent* event) override;

private:
    void attachToStore();
    void apply(const VexoUnifiedTitlebarMetrics& metrics);

    QWidget* content_;
    double extraTop_;
    QPointer<VexoTitlebarMetricsStore> store_;
    VexoUnifiedTitlebarMetrics metrics_;
};
