// Right-to-left runs in the window's tests: the application turned right to left for one test's time, and
// where a text's character is drawn when its line is laid out in the application's direction.
#pragma once

#include <QApplication>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

namespace vexo::app::test {

// Right to left from construction to destruction.
struct RightToLeftRun {
    RightToLeftRun() { QApplication::setLayoutDirection(Qt::RightToLeft); }
    ~RightToLeftRun() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    RightToLeftRun(const RightToLeftRun&) = delete;
    RightToLeftRun& operator=(const RightToLeftRun&) = delete;
};

// The x of the caret before `index` in one line of `text`. Where two runs meet the caret has two places, so
// a test compares characters inside runs.
inline qreal drawnX(const QString& text, const QFont& font, int index)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(QApplication::layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    return line.cursorToX(index);
}

} // namespace vexo::app::test
