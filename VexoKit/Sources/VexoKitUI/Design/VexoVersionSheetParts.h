// Small pieces the version sheet and its log card share: character counts as a person reads them, the level
// colours, and a widget that paints a rounded fill behind its children.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "VexoKit/System/VexoAppLogger.h"

namespace VexoVersionSheetParts {

// The first `count` user-perceived characters (grapheme clusters); the whole text when it is shorter.
QString leadingCharacters(const QString& text, int count);
// The log row's time: up to 8 characters after the first "T", or the first 8 when there is no "T".
QString logTimeCell(const QString& timestamp);
// DEBUG muted, INFO success, WARN warning, ERROR danger.
QColor levelColor(VexoLogLevel level);

} // namespace VexoVersionSheetParts

// A one-line plain-text label that gives way when its row runs short: it then ends in "…".
class VexoTruncatingLabel : public QWidget {
public:
    VexoTruncatingLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

// A rounded rectangle with continuous corners filled behind the widget's children.
class VexoRoundedFill : public QWidget {
public:
    VexoRoundedFill(QColor fill, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    double radius_;
};
