// What a pane shows in place of its entries while its listing failed: a warning symbol over the message.
#pragma once

#include <QWidget>

class QLabel;

namespace vexo::app {

class PaneErrorStateView : public QWidget {
public:
    explicit PaneErrorStateView(QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QLabel* symbolLabel() const { return symbol_; }
    QLabel* messageLabel() const { return message_; }

    static constexpr double kSymbolPoints = 28;

private:
    QLabel* symbol_ = nullptr;
    QLabel* message_ = nullptr;
};

} // namespace vexo::app
