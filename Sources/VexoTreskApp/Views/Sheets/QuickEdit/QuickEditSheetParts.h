// Small painted pieces of the quick edit sheet: the unsaved-changes dot and the rounded frame round the
// editor.
#pragma once

#include <QWidget>

// A filled circle of 7 by 7 points in the warning colour.
class QuickEditDirtyDot : public QWidget {
public:
    explicit QuickEditDirtyDot(QWidget* parent = nullptr);
    static constexpr int kSide = 7;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The editor's ground (black at 0.36) in a rounded rectangle of radius 9 that clips the editor, with a
// 0.9-point border drawn inside the same shape over it.
class QuickEditEditorFrame : public QWidget {
public:
    explicit QuickEditEditorFrame(QWidget* editor, QWidget* parent = nullptr);
    static constexpr double kRadius = 9;
    static constexpr double kBorderWidth = 0.9;
    static QColor groundColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* editor_;
    QWidget* border_;
};
