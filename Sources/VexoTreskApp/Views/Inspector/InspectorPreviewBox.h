// The dark rounded box of the preview card holding read-only, selectable text: wrapped and at most 155 points
// high for a text excerpt, or never wrapped, scrolling sideways and at most 120 points high for a hex dump.
#pragma once

#include <QString>
#include <QWidget>

class QTextEdit;

namespace vexo::app {

class InspectorPreviewBox : public QWidget {
public:
    enum class Kind { text, hexDump };

    InspectorPreviewBox(Kind kind, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QTextEdit* editor() const { return editor_; }
    Kind kind() const { return kind_; }

    // The scrolling part's height cap and the padding round it.
    int heightCap() const { return kind_ == Kind::text ? 155 : 120; }
    int padding() const { return kind_ == Kind::text ? 8 : 7; }

    static constexpr double kCornerRadius = 7;
    static constexpr double kGroundOpacity = 0.32;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The editor as tall as its text at the current width, up to the cap.
    void fitHeight();

    Kind kind_;
    QTextEdit* editor_;
    int fittedWidth_ = -1;
};

} // namespace vexo::app
