// The frame every inspector card stands in (a filled continuous rounded rectangle with a thin border inside
// it, its rows padded by 10 points), and the label the cards build their texts from.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <string_view>

namespace vexo::viewmodel {
class TreskStudioViewModel;
}

namespace vexo::app {

class InspectorCardFrame : public QWidget {
public:
    struct Look {
        QColor fill;
        QColor border;
        double lineWidth = 0.8;
    };
    // surface1 with the subtle border.
    static Look standardLook();
    // The warning and content-match cards: `color` at 0.12 with a border of it at 0.45.
    static Look tintedLook(const QColor& color, double lineWidth);

    InspectorCardFrame(int rowSpacing, Look look, QWidget* parent = nullptr);

    QVBoxLayout* rows() const { return rows_; }
    const Look& look() const { return look_; }

    static constexpr double kCornerRadius = 10;
    static constexpr int kPadding = 10;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    QVBoxLayout* rows_;
};

// Text shown as written (never markup) in a font and a colour; `selectable` lets the mouse select and copy it.
QLabel* inspectorLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr,
                       bool selectable = false);
void setInspectorLabelColor(QLabel* label, const QColor& color);

// The English or Turkish text in the language of the model's settings.
QString inspectorText(const vexo::viewmodel::TreskStudioViewModel& model, std::string_view en, std::string_view tr);

} // namespace vexo::app
