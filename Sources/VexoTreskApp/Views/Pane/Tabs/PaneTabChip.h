// One tab of a pane's tab bar, painted: the pin mark, the place's symbol and title, and the close mark when
// the tab may be closed. It keeps only what it draws and says what the hand did; the bar acts on it.
#pragma once

#include <QObject>
#include <QWidget>

#include <string>

namespace vexo::app {

struct PaneTabChipState {
    std::string tabID;
    QString title;
    QString symbol;
    bool active = false;
    bool pinned = false;
    bool closable = false;

    friend bool operator==(const PaneTabChipState&, const PaneTabChipState&) = default;
};

class PaneTabChip : public QWidget {
    Q_OBJECT
public:
    explicit PaneTabChip(const PaneTabChipState& state, QWidget* parent = nullptr);

    const PaneTabChipState& state() const { return state_; }
    void setState(const PaneTabChipState& state);
    // Where the close mark is drawn (empty when the tab may not be closed).
    QRect closeMarkRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kPinPoints = 8.5;
    static constexpr double kSymbolPoints = 11;
    static constexpr double kTitlePoints = 11.5;
    static constexpr double kClosePoints = 8.5;
    static constexpr double kHorizontalInset = 10;
    static constexpr double kVerticalInset = 5;
    static constexpr double kSpacing = 6;
    static constexpr double kCornerRadius = 7;
    static constexpr double kBorderWidth = 0.8;

signals:
    void selectRequested();
    void closeRequested();
    void menuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QFont titleFont() const;
    double contentHeight() const;

    PaneTabChipState state_;
    bool pressedOnClose_ = false;
};

} // namespace vexo::app
