// The inspector's first card: the item's icon, name (two lines at most), kind and size, the link target of a
// symbolic link, and the Quick Look, Copy Path and Properties buttons, which act on the active pane's
// selection.
#pragma once

#include <QString>

#include "VexoTreskApp/Views/Inspector/InspectorCardFrame.h"

class QHBoxLayout;
class QLabel;
class VexoStyledButton;
class VexoTextLine;

namespace vexo::app {

class TreskModelSignals;

class InspectorHeaderCard : public InspectorCardFrame {
public:
    InspectorHeaderCard(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // Shows the model's report and entry; both must be there.
    void refresh();

    // The icon cache's key of the icon shown.
    const QString& iconKey() const { return iconKey_; }
    QLabel* iconView() const { return icon_; }
    VexoTextLine* nameLine() const { return name_; }
    VexoTextLine* kindLine() const { return kind_; }
    // Hidden unless the item is a symbolic link.
    QWidget* linkRow() const { return linkRow_; }
    VexoTextLine* linkLine() const { return link_; }
    VexoStyledButton* quickLookButton() const { return quickLook_; }
    VexoStyledButton* copyPathButton() const { return copyPath_; }
    VexoStyledButton* propertiesButton() const { return properties_; }

    static constexpr int kIconSide = 34;

private:
    TreskModelSignals& modelSignals_;
    QLabel* icon_ = nullptr;
    QString iconKey_;
    QWidget* identityText_ = nullptr;
    VexoTextLine* name_ = nullptr;
    VexoTextLine* kind_ = nullptr;
    QWidget* linkRow_ = nullptr;
    VexoTextLine* link_ = nullptr;
    VexoStyledButton* quickLook_ = nullptr;
    VexoStyledButton* copyPath_ = nullptr;
    VexoStyledButton* properties_ = nullptr;
};

} // namespace vexo::app
