/*
 * Builds the metadata card's rows from the model's current inspection report. The constructor adds
 * only the section title. Each refresh deletes the previous key-value rows and appends new ones
 * below the title in a fixed order: location, MIME type, allocated size and owner:group. The
 * modified and created dates follow only when the report holds them. The location row shows the
 * parent folder from locationText, with the item's full path as its tooltip.
 */
#include "VexoTreskApp/Views/Inspector/InspectorMetadataCard.h"

#include <filesystem>

#include "VexoKit/Platform/Paths.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"

namespace vexo::app {

namespace {

// Lexically normal, without a trailing separator (the root stays "/").
std::string standardizedPath(const std::string& path)
{
    // lexically_normal collapses ".", ".." and doubled separators, but a folder path such as
    // "/a/b/" keeps its trailing slash. The loop strips it and stops at one character, so "/"
    // survives.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

} // namespace

InspectorMetadataCard::InspectorMetadataCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(5, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorMetadataCard"));
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    rows()->addWidget(title_);
}

std::string InspectorMetadataCard::locationText(const std::string& itemPath, const std::string& homePath)
{
    // The item path is standardized before taking its parent, because path("/a/b/").parent_path()
    // is "/a/b", the folder itself. After standardizing, "/a/b" gives "/a". The outer call
    // normalizes that parent again before it is compared with home.
    const std::string parent = standardizedPath(std::filesystem::path(standardizedPath(itemPath)).parent_path().string());
    const std::string home = standardizedPath(homePath);
    // An item right in the home folder names it in full: "~" alone says little about where that is.
    return vexo::standardpath::isInside(parent, home) ? vexo::standardpath::abbreviatingHome(parent, home) : parent;
}

void InspectorMetadataCard::refresh()
{
    const auto& model = modelSignals_.model();
    // Both dereferences are unchecked, so refresh requires the model to hold an inspection report.
    const FileInspectionReport& report = **model.inspectionReport;
    title_->setText(inspectorText(model, "METADATA", "ÜST VERİ"));
    // The old rows are deleted before new ones are added, so rows_ keeps exactly the current rows
    // in top-to-bottom order. The title is not in rows_ and stays.
    for (QWidget* row : rows_) {
        delete row;
    }
    rows_.clear();
    const auto add = [this](const QString& key, const QString& value) {
        QWidget* row = FileInspectorPanelView::kvRow(key, value, this);
        rows()->addWidget(row);
        rows_.push_back(row);
        return row;
    };
    // The row pointer is kept only to attach the full item path as a tooltip to the shortened
    // location.
    QWidget* location = add(inspectorText(model, "Location", "Konum"),
                            QString::fromStdString(locationText(report.url, vexo::paths::homeDirectory())));
    location->setToolTip(QString::fromStdString(report.url));
    // The MIME type stands where another system shows its type identifier.
    add(QStringLiteral("MIME"), QString::fromStdString(report.utiIdentifier));
    add(inspectorText(model, "Allocated", "Diskte"), QString::fromStdString(VexoByteFormatter::format(report.allocatedBytes)));
    // Owner and group are joined as user:group, in the style of chown, for example "root:wheel".
    add(inspectorText(model, "Owner", "Sahip"), QString::fromStdString(report.ownerName + ":" + report.groupName));
    // Either date may be absent from the report, so the row count varies from four to six.
    if (report.modifiedAt) {
        add(inspectorText(model, "Modified", "Değiştirildi"),
            LocaleFormat::dateTime(*report.modifiedAt, LocaleFormat::DateTimeStyle::mediumShort));
    }
    if (report.createdAt) {
        add(inspectorText(model, "Created", "Oluşturuldu"),
            LocaleFormat::dateTime(*report.createdAt, LocaleFormat::DateTimeStyle::mediumShort));
    }
}

} // namespace vexo::app
