#include "VexoTreskApp/Views/Sheets/QuickEdit/MonospaceCodeTextView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>

#include "VexoKitUI/Design/VexoDesignGeometry.h"

MonospaceCodeTextView::MonospaceCodeTextView(QTextDocument& document, QWidget* parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("quickEditText"));
    setDocument(&document);
    document.setDocumentMargin(kInset);
    setFont(vexoMonospacedFont(kFontSize));
    document.setDefaultFont(font());
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(false);
    // The frame behind paints the dark ground; the view itself draws only text.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, textColor());
    setPalette(colours);
    // Qt's own caret is off; paintEvent draws it in the editor's colour.
    setCursorWidth(0);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { restartBlink(); });
}

QColor MonospaceCodeTextView::caretColor() { return QColor::fromRgbF(0.36f, 0.85f, 1.0f, 1.0f); }

QColor MonospaceCodeTextView::textColor() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.95f); }

void MonospaceCodeTextView::restoreSelection(int anchor, int position)
{
    const int end = std::max(0, document()->characterCount() - 1);
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(anchor, 0, end));
    cursor.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QRect MonospaceCodeTextView::caretRect() const
{
    QRect rect = cursorRect();
    rect.setWidth(2);
    return rect;
}

void MonospaceCodeTextView::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!caretShown() || textCursor().hasSelection()) {
        return;
    }
    QPainter painter(viewport());
    painter.fillRect(caretRect(), caretColor());
}

void MonospaceCodeTextView::keyPressEvent(QKeyEvent* event)
{
    // Shift+Return would put a U+2028 into the file; it starts a line like Return.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && event->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(QEvent::KeyPress, event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MonospaceCodeTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    restartBlink();
}

void MonospaceCodeTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    blink_.stop();
    viewport()->update(caretRect().adjusted(-1, -1, 1, 1));
}

void MonospaceCodeTextView::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != blink_.timerId()) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    caretVisible_ = !caretVisible_;
    viewport()->update(caretRect().adjusted(-1, -1, 1, 1));
}

void MonospaceCodeTextView::restartBlink()
{
    caretVisible_ = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0) {
        blink_.start(flash / 2, this);
    } else {
        blink_.stop();
    }
    viewport()->update();
}
