// The General page of the properties dialog: what the item is, where, how large, its dates, and the two
// flags with the quarantine row.
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/PathComponents.h"
#include "VexoKit/Utilities/VexoByteFormatter.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoDesignGeometry.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoSymbols.h"
#include "VexoKitUI/Design/VexoToggleSwitch.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app {

namespace {

QString fromBytes(const std::string& text) { return QString::fromStdString(text); }

// "1.5 MB (1,523,456 B)".
QString sizeText(std::int64_t bytes)
{
    return fromBytes(VexoByteFormatter::format(bytes)) + QStringLiteral(" (") + LocaleFormat::groupedInteger(bytes)
        + QStringLiteral(" B)");
}

QString dateText(const vexo::Date& date) { return LocaleFormat::dateTime(date, LocaleFormat::DateTimeStyle::longMedium); }

} // namespace

// Builds a new page with two cards: the facts about the item, then its flags. The report and the
// view model's folder-stats state are read once, while the page is built.
QWidget* ExplorerPropertiesSheetView::generalTab(const FileInspectionReport& report)
{
    auto* page = new QWidget;
    auto* cards = new QVBoxLayout(page);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);

    QWidget* facts = propertiesCard(7);
    auto* rows = static_cast<VexoGlassCard*>(facts)->content()->layout();
    // Shows the kind and its type identifier together, for example "Folder (public.folder)".
    rows->addWidget(propRow(qtext("Type of file", "Dosya türü"),
                            fromBytes(report.kindDescription + " (" + report.utiIdentifier + ")")));
    // The location is report.url with its last path component removed, that is, the enclosing
    // folder.
    rows->addWidget(propRow(qtext("Location", "Konum"), fromBytes(vexo::pathtext::deletingLastPathComponent(report.url))));
    // A file shows its own sizes. A folder shows a loading row while its stats are computing,
    // otherwise the stats if present. A folder with neither shows no size rows.
    if (!report.isDirectory) {
        rows->addWidget(propRow(qtext("Size", "Boyut"), sizeText(report.sizeBytes)));
        rows->addWidget(propRow(qtext("Size on disk", "Diskteki boyut"), fromBytes(VexoByteFormatter::format(report.allocatedBytes))));
    } else if (*viewModel_.isLoadingPropertiesStats) {
        auto* loading = new QWidget;
        loading->setObjectName(QStringLiteral("propertiesStatsLoading"));
        auto* line = new QHBoxLayout(loading);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        line->addWidget(propertiesLabel(qtext("Contains", "İçerik"), vexoSystemFont(VexoTextStyle::caption),
                                        VexoGlassTokens::textMuted()));
        line->addStretch();
        auto* spinner = new QProgressBar;
        // A range of 0 to 0 makes QProgressBar an indeterminate busy bar, used here as a spinner.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(40, 6);
        line->addWidget(spinner, 0, Qt::AlignVCenter);
        line->addWidget(propertiesLabel(qtext("Calculating…", "Hesaplanıyor…"), vexoMonospacedFont(VexoTextStyle::caption),
                                        TreskVisualStyle::cyanGlow()));
        rows->addWidget(loading);
    } else if (const std::optional<FolderRecursiveStats>& stats = *viewModel_.propertiesFolderStats) {
        // Size shows the logical bytes with the exact grouped count; size on disk shows only the
        // formatted allocated bytes.
        rows->addWidget(propRow(qtext("Size", "Boyut"), sizeText(stats->logicalBytes)));
        rows->addWidget(propRow(qtext("Size on disk", "Diskteki boyut"), fromBytes(VexoByteFormatter::format(stats->allocatedBytes))));
        const std::string files = LocaleFormat::groupedInteger(stats->fileCount).toStdString();
        const std::string folders = LocaleFormat::groupedInteger(stats->folderCount).toStdString();
        // Both language variants are built, and vexoText picks one by the settings' language. For
        // example, 1200 files and 3 folders give "1,200 Files, 3 Folders" in English, with
        // grouping that follows the locale.
        const std::string en = files + " Files, " + folders + " Folders";
        const std::string tr = files + " Dosya, " + folders + " Klasör";
        rows->addWidget(propRow(qtext("Contains", "İçerik"), fromBytes(vexoText(en, tr, viewModel_.settings->language))));
    }
    // The symlink row appears only when the report carries a target.
    if (report.symlinkTarget) {
        rows->addWidget(propRow(qtext("Symlink Target", "Sembolik Hedef"), fromBytes(*report.symlinkTarget)));
    }
    // The divider is always added, even if neither date follows it.
    rows->addWidget(propertiesDivider());
    if (report.createdAt) {
        rows->addWidget(propRow(qtext("Created", "Oluşturulma"), dateText(*report.createdAt)));
    }
    if (report.modifiedAt) {
        rows->addWidget(propRow(qtext("Modified", "Değiştirilme"), dateText(*report.modifiedAt)));
    }
    cards->addWidget(facts);

    QWidget* flags = propertiesCard(8);
    auto* flagRows = static_cast<VexoGlassCard*>(flags)->content()->layout();
    QLabel* heading = propertiesLabel(qtext("ATTRIBUTES (File Flags)", "ÖZNİTELİKLER (Salt-Okunur / Gizli)"),
                                      vexoSystemFont(10, QFont::Bold), VexoGlassTokens::textMuted());
    heading->setObjectName(QStringLiteral("propertiesHeading"));
    flagRows->addWidget(heading);
    auto* switches = new QHBoxLayout;
    switches->setSpacing(18);
    auto* locked = new VexoToggleSwitch(qtext("Read-only / Locked (chattr +i)", "Salt-okunur / Kilitli (chattr +i)"));
    locked->setObjectName(QStringLiteral("propertiesLockedSwitch"));
    // The switch starts from the report's state. The click handler passes no value; the view model
    // toggles the inspected item's flag itself.
    locked->setOn(report.isLocked);
    connect(locked, &QAbstractButton::clicked, this, [this] { viewModel_.toggleLockedFlagOnInspected(); });
    auto* hidden = new VexoToggleSwitch(qtext("Hidden (.hidden)", "Gizli (.hidden)"));
    hidden->setObjectName(QStringLiteral("propertiesHiddenSwitch"));
    hidden->setOn(report.isHiddenFlag);
    connect(hidden, &QAbstractButton::clicked, this, [this] { viewModel_.toggleHiddenFlagOnInspected(); });
    switches->addWidget(locked);
    switches->addWidget(hidden);
    switches->addStretch();
    // The cast to QVBoxLayout is what allows addLayout.
    static_cast<QVBoxLayout*>(flagRows)->addLayout(switches);
    // The quarantine row, with its warning symbol, label and Unblock button, appears only when the
    // report says the flag is present.
    if (report.hasQuarantine) {
        auto* quarantine = new QWidget;
        quarantine->setObjectName(QStringLiteral("propertiesQuarantineRow"));
        auto* line = new QHBoxLayout(quarantine);
        line->setContentsMargins(0, 4, 0, 0);
        line->setSpacing(6);
        const QFont font = vexoSystemFont(VexoTextStyle::caption, QFont::DemiBold);
        auto* symbol = new QLabel;
        // The symbol is drawn at this view's device pixel ratio so it stays sharp.
        symbol->setPixmap(QPixmap::fromImage(VexoSymbols::image(QStringLiteral("exclamationmark.shield.fill"), 12,
                                                                TreskVisualStyle::warning(), devicePixelRatioF())));
        line->addWidget(symbol);
        line->addWidget(propertiesLabel(qtext("Quarantine flag active (user.xdg.origin.url)",
                                              "Karantina bayrağı aktif (user.xdg.origin.url)"),
                                        font, TreskVisualStyle::warning()));
        line->addStretch();
        auto* unblock = new VexoStyledButton(qtext("Unblock", "Engeli Kaldır"), VexoGlassButtonStyle{true});
        unblock->setObjectName(QStringLiteral("propertiesUnblockButton"));
        // Unblock asks the view model to strip the quarantine from the inspected item.
        connect(unblock, &QAbstractButton::clicked, this, [this] { viewModel_.stripQuarantineOnInspected(); });
        line->addWidget(unblock);
        flagRows->addWidget(quarantine);
    }
    cards->addWidget(flags);
    return page;
}

} // namespace vexo::app
