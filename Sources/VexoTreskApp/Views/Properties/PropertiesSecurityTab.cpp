// The Security & chmod page of the properties dialog: owner and group, the octal mode, the permission
// matrix, the presets and, for a folder, the mode applied to everything inside.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbolButton.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {

namespace {

// The read, write and execute bits in column order. chmodRow shifts each by 6, 3 or 0 for owner,
// group and everyone.
constexpr std::array<std::uint16_t, 3> kColumnBits = {4, 2, 1};
// The corner spacer and every row title share this width, so the column titles sit over their
// cells.
constexpr int kRowLabelWidth = 90;

struct PermissionPreset {
    const char* label;
    std::uint16_t mode;
};
// Each preset pairs its button text with the mode it sets. A click replaces the whole mode, not
// single bits.
constexpr std::array<PermissionPreset, 3> kPresets = {{
    {"644 (rw-r--r--)", 0644},
    {"755 (rwxr-xr-x)", 0755},
    {"600 (rw-------)", 0600},
}};

} // namespace

QWidget* ExplorerPropertiesSheetView::securityTab(const FileInspectionReport& report)
{
    // Every cell, preset button and the recursive button works from this one value, taken when the
    // page is built.
    const std::uint16_t mode = report.posixPermissions;
    auto* page = new QWidget;
    auto* cards = new QVBoxLayout(page);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);

    QWidget* owner = propertiesCard(8);
    auto* ownerRows = static_cast<VexoGlassCard*>(owner)->content()->layout();
    ownerRows->addWidget(propRow(qtext("Owner : Group", "Sahip : Grup"),
                                 QString::fromStdString(report.ownerName + " : " + report.groupName)));
    // octalModeText renders the same mode the matrix below shows.
    ownerRows->addWidget(propRow(qtext("Octal Mode", "Sekizlik Mod"), QString::fromStdString(octalModeText(mode))));
    cards->addWidget(owner);

    QWidget* matrix = propertiesCard(10);
    auto* matrixRows = static_cast<QVBoxLayout*>(static_cast<VexoGlassCard*>(matrix)->content()->layout());
    QLabel* heading = propertiesLabel(qtext("POSIX PERMISSION MATRIX", "POSIX İZİN MATRİSİ"), vexoSystemFont(10, QFont::Bold),
                                      VexoGlassTokens::textMuted());
    heading->setObjectName(QStringLiteral("propertiesHeading"));
    matrixRows->addWidget(heading);

    auto* gridBox = new QWidget;
    gridBox->setObjectName(QStringLiteral("chmodMatrix"));
    auto* grid = new QGridLayout(gridBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    // The empty corner fills column 0 of the title row, so the titles land in columns 1 to 3 above
    // the cells.
    auto* corner = new QWidget;
    corner->setFixedWidth(kRowLabelWidth);
    grid->addWidget(corner, 0, 0);
    const QFont columnFont = vexoMonospacedFont(VexoTextStyle::caption);
    const QString columns[3] = {qtext("Read (4)", "Oku (4)"), qtext("Write (2)", "Yaz (2)"), qtext("Exec (1)", "Çalıştır (1)")};
    for (int column = 0; column < 3; ++column) {
        QLabel* title = propertiesLabel(columns[column], columnFont, VexoGlassTokens::textMuted());
        title->setObjectName(QStringLiteral("chmodColumnTitle"));
        grid->addWidget(title, 0, column + 1, Qt::AlignCenter);
    }
    // The shift selects the three bits of each class: owner read is 4 << 6 = 0400, group write 2
    // << 3 = 020, everyone execute 1 << 0 = 01.
    chmodRow(grid, 1, qtext("Owner", "Sahip"), 6, mode);
    chmodRow(grid, 2, qtext("Group", "Grup"), 3, mode);
    chmodRow(grid, 3, qtext("Everyone", "Diğerleri"), 0, mode);
    matrixRows->addWidget(gridBox, 0, Qt::AlignLeft);

    auto* presets = new QHBoxLayout;
    presets->setSpacing(8);
    for (const PermissionPreset& preset : kPresets) {
        auto* button = new VexoStyledButton(QString::fromLatin1(preset.label), VexoGlassButtonStyle{false});
        button->setObjectName(QStringLiteral("chmodPreset"));
        // The init-capture copies the preset's mode into the handler.
        connect(button, &QAbstractButton::clicked, this, [this, presetMode = preset.mode] { viewModel_.updatePosixMode(presetMode); });
        presets->addWidget(button);
    }
    presets->addStretch();
    matrixRows->addLayout(presets);

    // Only folders get the divider and the recursive button.
    if (report.isDirectory) {
        matrixRows->addWidget(propertiesDivider());
        auto* recursive = new VexoStyledButton(
            qtext("Apply Current Permissions to All Enclosed Items", "Mevcut İzinleri İçerideki Tüm Öğelere Uygula"),
            VexoGlassButtonStyle{true});
        recursive->setSymbolName(QStringLiteral("arrow.down.right.and.arrow.up.left"));
        recursive->setObjectName(QStringLiteral("chmodRecursiveButton"));
        // The captured mode is the report's mode at build time, so the button applies the
        // permissions this page shows.
        connect(recursive, &QAbstractButton::clicked, this, [this, mode] { viewModel_.applyPosixRecursively(mode); });
        matrixRows->addWidget(recursive, 0, Qt::AlignLeft);
    }
    cards->addWidget(matrix);
    return page;
}

void ExplorerPropertiesSheetView::chmodRow(QGridLayout* grid, int row, const QString& label, int shift,
                                           std::uint16_t mode)
{
    QLabel* title = propertiesLabel(label, vexoSystemFont(VexoTextStyle::callout), QColor(255, 255, 255));
    title->setObjectName(QStringLiteral("chmodRowTitle"));
    title->setFixedWidth(kRowLabelWidth);
    grid->addWidget(title, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int column = 0; column < 3; ++column) {
        const std::uint16_t bit = kColumnBits[static_cast<std::size_t>(column)];
        // For mode 0644, group (shift 3): read tests 040, which is set, and write tests 020, which
        // is clear.
        const bool set = (mode & static_cast<std::uint16_t>(bit << shift)) != 0;
        // A set bit shows a filled checkbox in cyan; a clear bit shows an empty square in the
        // muted colour.
        auto* cell = propertiesSymbolButton(set ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), 16,
                                            set ? TreskVisualStyle::cyanGlow() : VexoGlassTokens::textMuted());
        // The name records shift and bit, for example owner read is "chmodCell-6-4".
        cell->setObjectName(QStringLiteral("chmodCell-%1-%2").arg(shift).arg(bit));
        cell->setProperty("isSet", set);
        connect(cell, &QAbstractButton::clicked, this,
                [this, mode, bit, shift] { viewModel_.updatePosixMode(flippedMode(mode, bit, shift)); });
        grid->addWidget(cell, row, column + 1, Qt::AlignCenter);
    }
}

} // namespace vexo::app
