/*
 * Builds the inspector's header card and fills it from the model's inspection report and inspected
 * entry. The constructor lays out three rows: the icon beside a text column, a link row that
 * begins with its arrow symbol, and the action buttons. The buttons' clicks reach the model only
 * while inspectorMayActOnShownItem holds. refresh replaces the name, kind and link lines only when
 * their text changes, and it re-sets the button texts on every call.
 */
#include "VexoTreskApp/Views/Inspector/InspectorHeaderCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskIconCache.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Helpers/VisibleNames.h"

namespace vexo::app {

namespace {

// A glass button with a symbol, no text yet and a fixed size policy, so its width follows the
// label refresh gives it.
VexoStyledButton* headerButton(const QString& symbol, QWidget* parent)
{
    auto* button = new VexoStyledButton(QString(), VexoGlassButtonStyle{false}, parent);
    button->setSymbolName(symbol);
    button->setLabelFont(vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

InspectorHeaderCard::InspectorHeaderCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(8, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorHeaderCard"));
    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    identity->setContentsMargins(0, 0, 0, 0);
    icon_ = new QLabel(this);
    icon_->setFixedSize(kIconSide, kIconSide);
    identity->addWidget(icon_, 0, Qt::AlignVCenter);
    identityText_ = new QWidget(this);
    auto* texts = new QVBoxLayout(identityText_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    identity->addWidget(identityText_, 1, Qt::AlignVCenter);
    rows()->addLayout(identity);

    linkRow_ = new QWidget(this);
    auto* link = new QHBoxLayout(linkRow_);
    link->setContentsMargins(0, 0, 0, 0);
    link->setSpacing(5);
    link->addWidget(new VexoSymbolIcon(QStringLiteral("arrow.triangle.turn.up.right.diamond.fill"),
                                       vexoSymbolSide(10.5), TreskVisualStyle::cyanGlow(), linkRow_),
                    0, Qt::AlignVCenter);
    rows()->addWidget(linkRow_);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    quickLook_ = headerButton(QStringLiteral("eye"), this);
    copyPath_ = headerButton(QStringLiteral("doc.on.doc"), this);
    properties_ = headerButton(QStringLiteral("info.circle"), this);
    actions->addWidget(quickLook_);
    actions->addWidget(copyPath_);
    actions->addWidget(properties_);
    actions->addStretch(1);
    rows()->addLayout(actions);

    auto& model = modelSignals_.model();
    // The handlers hold the model by reference and act on its selection at click time, not at
    // connect time.
    connect(quickLook_, &QAbstractButton::clicked, this, [&model] {
        // Only while what the card shows is still what the pane has selected.
        if (model.inspectorMayActOnShownItem()) {
            model.triggerQuickLookForSelection();
        }
    });
    connect(copyPath_, &QAbstractButton::clicked, this, [&model] {
        if (model.inspectorMayActOnShownItem()) {
            model.copySelectedPaths(false);
        }
    });
    connect(properties_, &QAbstractButton::clicked, this, [&model] {
        if (model.inspectorMayActOnShownItem()) {
            model.openPropertiesSheet();
        }
    });
}

void InspectorHeaderCard::refresh()
{
    const auto& model = modelSignals_.model();
    // Both optionals are dereferenced directly, so refresh must not run without a report and an
    // entry.
    const FileInspectionReport& report = **model.inspectionReport;
    const FileEntry& entry = **model.inspectedEntry;

    const QString path = QString::fromStdString(report.url);
    const QString extension = QString::fromStdString(entry.fileExtension());
    // The key is built from the same arguments as the icon itself, so it identifies the icon
    // shown.
    iconKey_ = TreskIconCache::iconKey(path, extension, entry.isDirectory(), entry.isPackage(), false);
    const QIcon icon = TreskIconCache::shared().icon(path, extension, entry.isDirectory(), entry.isPackage(), false);
    // Stretched to the frame, whatever size the theme gives.
    icon_->setPixmap(icon.pixmap(QSize(kIconSide, kIconSide) * devicePixelRatioF()));
    icon_->setScaledContents(true);

    // Texts that come from the report are kept as they are; only new values make new lines.
    const QString name = visibleName(report.name);
    const QString kind = QString::fromStdString(report.kindDescription + " · " + VexoByteFormatter::format(report.sizeBytes));
    // A changed name replaces the whole line. The new line is appended to the column, which would
    // put it below the kind line, so the kind line is removed and added again to come last.
    if (name_ == nullptr || name_->text() != name) {
        delete name_;
        name_ = new VexoTextLine(name, vexoSystemFont(13, QFont::Bold), QColor(Qt::white), identityText_);
        name_->setMaximumLines(2);
        identityText_->layout()->addWidget(name_);
        // The name stays above the kind line.
        if (kind_ != nullptr) {
            identityText_->layout()->removeWidget(kind_);
            identityText_->layout()->addWidget(kind_);
        }
    }
    // A new report with the same kind and size keeps the existing line.
    if (kind_ == nullptr || kind_->text() != kind) {
        delete kind_;
        kind_ = new VexoTextLine(kind, vexoMonospacedFont(11), VexoGlassTokens::textSecondary(), identityText_);
        // The kind and size line is not limited.
        kind_->setMaximumLines(8);
        identityText_->layout()->addWidget(kind_);
    }

    // The row is hidden for non-links; an earlier link line stays inside the hidden row until a
    // new target replaces it.
    linkRow_->setVisible(report.symlinkTarget.has_value());
    if (report.symlinkTarget) {
        const QString target = QStringLiteral("→ ") + visibleName(*report.symlinkTarget);
        if (link_ == nullptr || link_->text() != target) {
            delete link_;
            link_ = new VexoTextLine(target, vexoMonospacedFont(10.5), TreskVisualStyle::cyanGlow(), linkRow_);
            link_->setMaximumLines(2);
            // Added after the arrow symbol with stretch 1, so the target takes the rest of the
            // row.
            static_cast<QHBoxLayout*>(linkRow_->layout())->addWidget(link_, 1);
        }
    }

    quickLook_->setText(inspectorText(model, "Quick Look", "Göz At"));
    copyPath_->setText(inspectorText(model, "Copy Path", "Yolu Kopyala"));
    // The Properties button shows only its symbol, so its words go in the tool tip.
    properties_->setToolTip(inspectorText(model, "Properties (Alt+Return)", "Özellikler (Alt+Return)"));
    // The two labelled buttons have a fixed size policy, so their layout must be told that their
    // size hint changed with the new text.
    quickLook_->updateGeometry();
    copyPath_->updateGeometry();
}

} // namespace vexo::app
