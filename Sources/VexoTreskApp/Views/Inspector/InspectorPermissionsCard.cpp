/*
 * Lays out a permissions grid: a header row of R, W and X, then three rows, each a label followed
 * by three InspectorPermissionCell toggles, with the octal mode shown right of the title. refresh
 * caches the report's mode in mode_ and pushes each class's three bits into its row. A cell click
 * computes the flipped mode from that cached mode_ and asks the model to apply it. The cells
 * themselves are repainted only by the next refresh. Cell (row, column) is stored at cells_[row *
 * 3 + column].
 */
#include "VexoTreskApp/Views/Inspector/InspectorPermissionsCard.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Inspector/FileInspectorPanelView.h"
#include "VexoTreskApp/Views/Inspector/InspectorPermissionCell.h"

namespace vexo::app {

namespace {

// The bit shift of each row, top to bottom: owner bits sit at 6–8, group at 3–5 and others at 0–2.
// For example, group write is 2 << 3 = 020.
constexpr std::array<int, 3> kPermissionShifts{6, 3, 0};

} // namespace

InspectorPermissionsCard::InspectorPermissionsCard(TreskModelSignals& modelSignals, QWidget* parent)
    : InspectorCardFrame(6, standardLook(), parent)
    , modelSignals_(modelSignals)
{
    setObjectName(QStringLiteral("inspectorPermissionsCard"));
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(0, 0, 0, 0);
    title_ = FileInspectorPanelView::sectionTitle({}, this);
    heading->addWidget(title_);
    heading->addStretch(1);
    octal_ = inspectorLabel({}, vexoMonospacedFont(11, QFont::Bold), TreskVisualStyle::cyanGlow(), this);
    heading->addWidget(octal_);
    rows()->addLayout(heading);

    auto* matrix = new QHBoxLayout;
    matrix->setContentsMargins(0, 0, 0, 0);
    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(5);
    grid_->setContentsMargins(0, 0, 0, 0);
    // An empty spacer as wide as the row labels fills the top-left cell, so the R/W/X headings
    // line up over the toggle columns.
    auto* corner = new QWidget(this);
    corner->setFixedWidth(kLabelWidth);
    grid_->addWidget(corner, 0, 0);
    const char* headings[] = {"R", "W", "X"};
    for (int column = 0; column < 3; ++column) {
        grid_->addWidget(inspectorLabel(QString::fromLatin1(headings[column]), vexoMonospacedFont(10, QFont::Bold),
                                        VexoGlassTokens::textMuted(), this),
                         0, column + 1, Qt::AlignCenter);
    }
    for (int row = 0; row < 3; ++row) {
        rowLabels_[static_cast<std::size_t>(row)] =
            inspectorLabel({}, vexoSystemFont(11), VexoGlassTokens::textSecondary(), this);
        rowLabels_[static_cast<std::size_t>(row)]->setFixedWidth(kLabelWidth);
        grid_->addWidget(rowLabels_[static_cast<std::size_t>(row)], row + 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
        for (int column = 0; column < 3; ++column) {
            auto* cell = new InspectorPermissionCell(this);
            cells_[static_cast<std::size_t>(row * 3 + column)] = cell;
            grid_->addWidget(cell, row + 1, column + 1, Qt::AlignCenter);
            const std::uint16_t value = kColumnValues[static_cast<std::size_t>(column)];
            const int shift = kPermissionShifts[static_cast<std::size_t>(row)];
            // The handler captures the column value and row shift, not the mode. It reads mode_
            // when clicked, so it always flips against the most recently refreshed mode. Clicks
            // are dropped when the model reports it may not act on the shown item.
            connect(cell, &QAbstractButton::clicked, this, [this, value, shift] {
                if (modelSignals_.model().inspectorMayActOnShownItem()) {
                    modelSignals_.model().updatePosixMode(flipped(mode_, value, shift));
                }
            });
        }
    }
    matrix->addLayout(grid_);
    matrix->addStretch(1);
    rows()->addLayout(matrix);
}

QString InspectorPermissionsCard::octalText(std::uint16_t mode)
{
    // Masks to the low nine bits and pads to three octal digits. Mode 0100644 gives "644", and 7
    // gives "007".
    return QStringLiteral("%1").arg(mode & 0777, 3, 8, QLatin1Char('0'));
}

std::uint16_t InspectorPermissionsCard::flipped(std::uint16_t mode, std::uint16_t value, int shift)
{
    // value is 4, 2 or 1, so bit is a single mode bit; for example, value 2 with shift 6 gives
    // 0200. An existing bit is cleared, otherwise it is set. Every other bit, including anything
    // above 0777, is kept. For example, 0644 with 0200 gives 0444.
    const auto bit = static_cast<std::uint16_t>(value << shift);
    return (mode & bit) != 0 ? static_cast<std::uint16_t>(mode & ~bit) : static_cast<std::uint16_t>(mode | bit);
}

void InspectorPermissionsCard::permissionRow(const QString& label, int shift, std::uint16_t mode)
{
    // Maps the shift back to a grid row: 6 gives 0, 3 gives 1, and any other shift gives 2.
    const int row = shift == 6 ? 0 : (shift == 3 ? 1 : 2);
    rowLabels_[static_cast<std::size_t>(row)]->setText(label);
    for (int column = 0; column < 3; ++column) {
        const auto bit = static_cast<std::uint16_t>(kColumnValues[static_cast<std::size_t>(column)] << shift);
        cell(row, column)->setBitSet((mode & bit) != 0);
    }
}

void InspectorPermissionsCard::refresh()
{
    const auto& model = modelSignals_.model();
    const FileInspectionReport& report = **model.inspectionReport;
    // Cached so the click handlers flip against the mode that is currently displayed.
    mode_ = report.posixPermissions;
    title_->setText(inspectorText(model, "POSIX PERMISSIONS (chmod)", "POSIX İZİNLERİ (chmod)"));
    octal_->setText(octalText(mode_));
    permissionRow(inspectorText(model, "Owner", "Sahip"), 6, mode_);
    permissionRow(inspectorText(model, "Group", "Grup"), 3, mode_);
    permissionRow(inspectorText(model, "Other", "Diğer"), 0, mode_);
}

} // namespace vexo::app
