// One template of the new-file sheet's strip: its symbol over its name on a rounded tile, lit while it is
// the chosen one.
#pragma once

#include <QAbstractButton>

namespace vexo::app {

class TemplateChipButton : public QAbstractButton {
public:
    // A symbol name the kit has no drawing for leaves the symbol's place empty: names come from the state file.
    TemplateChipButton(const QString& symbolName, const QString& name, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    const QString& symbolName() const { return symbolName_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double kSymbolSize = 15;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbolName_;
    bool selected_ = false;
};

} // namespace vexo::app
