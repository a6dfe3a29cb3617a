// The address row in edit mode: a folder symbol, a frameless monospaced field bound to the pane's
// editablePathText, the button that commits and the one that leaves edit mode with the text kept. Return
// commits; Escape leaves edit mode as the close button does.
#pragma once

#include <QWidget>

class QLineEdit;
class VexoSymbolButton;

namespace vexo::app {

class PanePathEditor : public QWidget {
    Q_OBJECT

public:
    explicit PanePathEditor(QWidget* parent = nullptr);

    // Shows the model's text; leaves the caret alone when it is already shown.
    void setText(const QString& text);

    QLineEdit* field() const { return field_; }
    VexoSymbolButton* commitButton() const { return commit_; }
    VexoSymbolButton* leaveButton() const { return leave_; }

    static constexpr int kHeight = 26;
    static constexpr double kCornerRadius = 7;
    static constexpr double kGroundOpacity = 0.38;
    static constexpr double kBorderOpacity = 0.75;
    static constexpr double kBorderWidth = 1.1;

signals:
    // The user changed the text.
    void edited(const QString& text);
    // Return or the commit button.
    void commitRequested();
    // Escape or the close button.
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_ = nullptr;
    VexoSymbolButton* commit_ = nullptr;
    VexoSymbolButton* leave_ = nullptr;
};

} // namespace vexo::app
