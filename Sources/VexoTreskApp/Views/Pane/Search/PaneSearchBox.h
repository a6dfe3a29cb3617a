// The search box at the right end of a pane's address row: a magnifier, the field whose text is the active
// tab's filter, the three search-scope buttons where the place has folders to search, and a clear button.
// It stores nothing of the pane: the field is set from the model only when the two differ, so an edit never
// echoes back into the field it came from.
#pragma once

#include <QWidget>

#include <array>

#include "VexoTreskApp/Views/Pane/Search/PaneSearchScope.h"

class QLabel;
class QLineEdit;
class VexoSymbolButton;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class TreskModelSignals;

class PaneSearchBox : public QWidget {
    Q_OBJECT

public:
    using Scope = PaneSearchScope;

    PaneSearchBox(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // The magnifier's symbol colour as drawn now.
    const QColor& magnifierColor() const { return magnifierColor_; }
    VexoSymbolButton* scopeButton(Scope scope) const { return scopes_[static_cast<std::size_t>(scope)]; }
    VexoSymbolButton* clearButton() const { return clear_; }
    // Whether the border is the lit one (a filter text, blanks included).
    bool isLit() const { return lit_; }

    // Reads the active tab and the settings again.
    void refresh();

    // The narrowest the box goes when the address row is short of room: its buttons and a short field.
    int leastWidth() const;
    // The width the box takes while the row has room for it (at most its full width).
    void setPreferredWidth(int width);
    QSize sizeHint() const override { return {preferredWidth_, kHeight}; }
    QSize minimumSizeHint() const override { return {leastWidth(), kHeight}; }

    static constexpr int kWidth = 260;
    static constexpr int kFieldMinimumWidth = 48;
    static constexpr int kHeight = 26;
    static constexpr double kCornerRadius = 7;
    static constexpr double kBorderWidth = 0.8;

signals:
    // Escape in an empty field: the keys go back to the pane's list.
    void keysReturned();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void toggleScope(Scope scope);

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    QLabel* magnifier_ = nullptr;
    QColor magnifierColor_;
    QLineEdit* field_ = nullptr;
    std::array<VexoSymbolButton*, 3> scopes_{};
    VexoSymbolButton* clear_ = nullptr;
    bool lit_ = false;
    int preferredWidth_ = kWidth;
};

} // namespace vexo::app
