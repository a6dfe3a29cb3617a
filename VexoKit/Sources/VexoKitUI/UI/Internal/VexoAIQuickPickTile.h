// One tile of the AI settings card's quick picks: title and badge, a two-line description and the model's
// name, marked while its model is the configured one.
#pragma once

#include <QColor>
#include <QString>

#include "VexoKitUI/UI/Internal/VexoCreditsViewParts.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedModelRowItem.h"

class QLabel;
class VexoCapsuleLabel;
class VexoElidedLabel;

class VexoAIQuickPickTile : public VexoPlainRowButton {
public:
    struct Content {
        QString title;
        QString badge;
        QColor badgeTint;
        QString description;
        QString selectedBadge;
        VexoUnifiedModelRowItem row;
        bool selected = false;
    };

    VexoAIQuickPickTile(const QColor& accentColor, QWidget* parent = nullptr);
    void setContent(const Content& content);
    const Content& content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accentColor_;
    Content content_;
    VexoElidedLabel* title_;
    VexoCapsuleLabel* badge_;
    QLabel* description_;
    VexoElidedLabel* modelName_;
};
