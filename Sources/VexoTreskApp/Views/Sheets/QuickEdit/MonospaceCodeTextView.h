// The quick editor's text view: plain text in the monospaced font, white on a dark ground, lines wrapped at
// the width (anywhere when a word is longer), no horizontal scrolling, and the caret in the editor's cyan.
#pragma once

#include <QBasicTimer>
#include <QColor>
#include <QPlainTextEdit>

class MonospaceCodeTextView : public QPlainTextEdit {
public:
    // Shows `document`, which stays its owner's.
    explicit MonospaceCodeTextView(QTextDocument& document, QWidget* parent = nullptr);

    static constexpr double kFontSize = 12.5;
    static constexpr int kInset = 10;
    static QColor caretColor();
    static QColor textColor();

    // Puts a selection back after the text was replaced, each end clamped to the new text.
    void restoreSelection(int anchor, int position);
    // Whether the caret is drawn now (it blinks while the view has focus).
    bool caretShown() const { return caretVisible_ && hasFocus(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void restartBlink();
    QRect caretRect() const;

    QBasicTimer blink_;
    bool caretVisible_ = true;
};
