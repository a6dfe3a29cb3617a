// The frame every tool sheet shares: a fixed size, the deep cobalt ground behind everything, one padded
// column in front, a title row at its top and, for most sheets, a button row at its bottom.
#pragma once

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <vector>

class VexoGroundBackground;
class VexoStyledButton;

namespace vexo::app {

class TreskSheetScaffold : public QWidget {
public:
    static constexpr int kPadding = 18;
    // The quick edit sheet stands closer to its edges.
    static constexpr int kQuickEditPadding = 16;

    TreskSheetScaffold(QSize size, int columnSpacing, int padding = kPadding, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return column_; }

    // Runs when the window dismisses the sheet itself (Escape, its close button), before the host writes
    // the sheet's driver back; a sheet with steps of its own on closing puts them here.
    virtual void aboutToBeDismissed() {}

    // Asked when Escape would dismiss the sheet through its window; false keeps the sheet open. Without a
    // hook Escape dismisses it.
    void setDismissalHook(std::function<bool()> hook) { dismissalHook_ = std::move(hook); }

    struct TitleRow {
        QHBoxLayout* row = nullptr;
        QLabel* symbol = nullptr;
        QLabel* title = nullptr;
        // Only when asked for: the caption under the title.
        QLabel* subtitle = nullptr;
    };
    // A symbol and a bold white headline (over a secondary caption when `withSubtitle`), then whatever the
    // sheet adds to the returned row.
    TitleRow addTitleRow(const QString& symbolName, const QColor& symbolColor, double symbolSize, bool withSubtitle,
                         int spacing);

    // `leading` first, a flexible space, then `trailing` at the right edge, the confirming button last.
    QHBoxLayout* addButtonRow(const std::vector<QWidget*>& leading, const std::vector<QWidget*>& trailing,
                              int spacing);

    // Secondary buttons (cancel, close, reset) and the confirming one. No QPushButton: Return must not press
    // a sheet's default button behind the sheet's back.
    static VexoStyledButton* secondaryButton(const QString& text, QWidget* parent = nullptr);
    static VexoStyledButton* primaryButton(const QString& text, QWidget* parent = nullptr);

    // A label showing a kit symbol.
    static QLabel* symbolLabel(const QString& name, double size, const QColor& color, QWidget* parent = nullptr);
    // Plain text in the given font and colour.
    static QLabel* textLabel(const QFont& font, const QColor& color, QWidget* parent = nullptr);
    static void setLabelColor(QWidget* label, const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<bool()> dismissalHook_;
    VexoGroundBackground* ground_;
    QVBoxLayout* column_;
};

} // namespace vexo::app
