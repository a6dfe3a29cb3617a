// The window's right-hand column: a scrolling stack of cards about the model's inspected item, or the
// no-selection note while there is no report or no entry. The cards are made once and update in place when
// the report, the entry or the language changes, so a field the user types in keeps its cursor.
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>

#include <optional>
#include <vector>

#include "VexoTreskCore/Models/FileEntry.h"
#include "VexoTreskCore/Models/InspectionModels.h"

class QVBoxLayout;

namespace vexo::app {

class InspectorAttributesCard;
class InspectorChecksumsCard;
class InspectorContentMatchCard;
class InspectorHandoffCard;
class InspectorHeaderCard;
class InspectorMetadataCard;
class InspectorPermissionsCard;
class InspectorPreviewCard;
class InspectorQuarantineCard;
class InspectorTagsCard;
class TreskModelSignals;

class FileInspectorPanelView : public QScrollArea {
public:
    explicit FileInspectorPanelView(TreskModelSignals& modelSignals, QWidget* parent = nullptr);

    // A card's title: small bold tracked capitals in the muted colour.
    static QLabel* sectionTitle(const QString& title, QWidget* parent = nullptr);
    // A key on the left and a one-line monospaced value on the right, cut in the middle when too long.
    static QWidget* kvRow(const QString& key, const QString& value, QWidget* parent = nullptr);

    QWidget* noSelectionState() const { return noSelection_; }
    QLabel* noSelectionText() const { return noSelectionText_; }
    InspectorHeaderCard* headerCard() const { return header_; }
    InspectorQuarantineCard* quarantineCard() const { return quarantine_; }
    InspectorContentMatchCard* contentMatchCard() const { return contentMatch_; }
    InspectorPreviewCard* previewCard() const { return preview_; }
    InspectorMetadataCard* metadataCard() const { return metadata_; }
    InspectorTagsCard* tagsCard() const { return tags_; }
    InspectorPermissionsCard* permissionsCard() const { return permissions_; }
    InspectorChecksumsCard* checksumsCard() const { return checksums_; }
    InspectorAttributesCard* attributesCard() const { return attributes_; }
    InspectorHandoffCard* handoffCard() const { return handoff_; }
    // The cards shown now, top to bottom (the no-selection state counts as one).
    std::vector<QWidget*> shownCards() const;

    static constexpr int kWidth = 288;
    static constexpr int kSpacing = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Refreshes the cards whose subject or report differ from what they show; `everything` after a
    // change of language or settings.
    void refresh(bool everything = false);
    // Refreshes now while the inspector is shown; a hidden inspector only notes what it owes, and pays it
    // when shown again, so keys in the list cost it nothing meanwhile.
    void refreshWhenShown(bool everything);

    TreskModelSignals& modelSignals_;
    QVBoxLayout* stack_ = nullptr;
    QWidget* noSelection_ = nullptr;
    QLabel* noSelectionText_ = nullptr;
    InspectorHeaderCard* header_ = nullptr;
    InspectorQuarantineCard* quarantine_ = nullptr;
    InspectorContentMatchCard* contentMatch_ = nullptr;
    InspectorPreviewCard* preview_ = nullptr;
    InspectorMetadataCard* metadata_ = nullptr;
    InspectorTagsCard* tags_ = nullptr;
    InspectorPermissionsCard* permissions_ = nullptr;
    InspectorChecksumsCard* checksums_ = nullptr;
    InspectorAttributesCard* attributes_ = nullptr;
    InspectorHandoffCard* handoff_ = nullptr;
    std::optional<FileEntry> shownEntry_;
    std::optional<FileInspectionReport> shownReport_;
    bool owesRefresh_ = false;
    bool owesEverything_ = false;
};

} // namespace vexo::app
