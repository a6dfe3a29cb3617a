// What assistive tools see of the quick editor's text view: an editable text whose characters are counted
// in UTF-16 units, read and edited through the view's store a piece at a time.
#pragma once

#include <QAccessibleWidget>

class MonospaceCodeTextView;

class MonospaceCodeTextAccessible : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
public:
    explicit MonospaceCodeTextAccessible(MonospaceCodeTextView* view);

    // Makes the view known to Qt's accessibility; safe to call more than once.
    static void install();

    // Whether anyone listens for the view's events: an active assistive tool, or a listener put in.
    static bool listening();
    // Sends the event to Qt's accessibility and to the listener.
    static void announce(QAccessibleEvent* event);
    // Hears every event the views announce, tools active or not (Qt passes events on only while a tool is
    // active, and nothing public turns that on); returns the one it replaces.
    using Listener = void (*)(QAccessibleEvent*);
    static Listener installListener(Listener listener);

    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    MonospaceCodeTextView* view() const;
    std::size_t positionOf(int offset) const;
    int offsetOf(std::size_t position) const;
    // The piece of the given kind that holds `offset`, looked for within its line (and the line's break).
    QString pieceAt(int offset, QAccessible::TextBoundaryType boundary, int* startOffset, int* endOffset) const;
};
