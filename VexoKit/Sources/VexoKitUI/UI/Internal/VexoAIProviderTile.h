// One of the three provider tiles of the AI settings card's own-key section: symbol, title and subtitle on
// a rounded glass ground, marked with the accent and a check while its provider is the chosen one.
#pragma once

#include <QColor>
#include <QString>

#include "VexoKit/Cloud/VexoAIClient.h"
#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"

class QLabel;

class VexoAIProviderTile : public VexoPlainRowButton {
public:
    VexoAIProviderTile(VexoAIProvider provider, const QString& symbol, const QColor& accentColor,
                       QWidget* parent = nullptr);

    VexoAIProvider provider() const { return provider_; }
    void setTexts(const QString& title, const QString& subtitle);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    QString title() const;
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexoAIProvider provider_;
    QString symbol_;
    QColor accentColor_;
    bool selected_ = false;
    QLabel* symbolLabel_;
    QLabel* check_;
    VexoElidedLabel* title_;
    VexoElidedLabel* subtitle_;
};
