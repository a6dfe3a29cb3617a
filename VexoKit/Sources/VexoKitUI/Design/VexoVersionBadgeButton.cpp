/*
 * Shows a version badge, plus an optional feedback button, that opens a window-modal sheet of
 * release history and logs. Clicks only set the sheet state's presented flag; the state's change
 * signal then creates or closes the dialog. So a host can open or close the sheet through
 * sheetState() as well. The dialog's finished signal and the view's close action both report back
 * by clearing the flag.
 */
#include "VexoKitUI/Design/VexoVersionBadgeButton.h"

#include <QHBoxLayout>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKitUI/Design/VexoFeedbackButton.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"
#include "VexoKitUI/Design/VexoVersionBadge.h"

VexoVersionBadgeButton::VexoVersionBadgeButton(std::string appName, VexoAppVersion version, VexoAppLogger* logger,
                                               VexoProductPalette palette, VexoLanguage language, bool showBuild,
                                               bool showFeedbackButton, QWidget* parent)
    : QWidget(parent),
      appName_(std::move(appName)),
      version_(std::move(version)),
      logger_(logger ? *logger : VexoAppLogger::shared(appName_)),
      palette_(palette),
      language_(language),
      showBuild_(showBuild),
      sheetState_(new VexoVersionSheetState(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->setAlignment(Qt::AlignVCenter);
    badge_ = new VexoVersionBadge(version_, showBuild_, this);
    badge_->setObjectName("versionBadge");
    badge_->setCursor(Qt::PointingHandCursor);
    row->addWidget(badge_, 0, Qt::AlignVCenter);
    if (showFeedbackButton) {
        feedback_ = new VexoFeedbackButton(appName_, version_, VexoFeedbackKind::feature, language_,
                                           VexoFeedbackButtonStyle::compactIcon, std::nullopt, this);
        row->addWidget(feedback_, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge_->setToolTip(tooltip(version_, language_));

    connect(badge_, &QAbstractButton::clicked, this, [this] { sheetState_->setPresented(true); });
    // The sheet opens and closes only through this handler, whoever changes the state.
    connect(sheetState_, &VexoVersionSheetState::isPresentedChanged, this, [this](bool presented) {
        if (presented) {
            presentSheet();
        } else {
            dismissSheet();
        }
    });
}

// sheet_ is a QPointer, so a dialog that has already closed and been deleted leaves null here, and
// deleting null does nothing.
VexoVersionBadgeButton::~VexoVersionBadgeButton()
{
    // The dialog belongs to the window, not to the badge: it goes with the badge all the same.
    delete sheet_.data();
}

QString VexoVersionBadgeButton::tooltip(const VexoAppVersion& version, VexoLanguage language)
{
    const std::string shown = version.detailedDisplay();
    return QString::fromStdString(vexoText("Version " + shown + " — Click to view Release History & Logs",
                                           "Sürüm " + shown + " — Sürüm Geçmişi ve Logları görmek için tıklayın",
                                           language));
}

void VexoVersionBadgeButton::setLanguage(VexoLanguage language)
{
    // The same language changes nothing. An open sheet keeps the language it was built with.
    if (language == language_) {
        return;
    }
    language_ = language;
    badge_->setToolTip(tooltip(version_, language_));
    if (feedback_) {
        feedback_->setLanguage(language_);
    }
}

void VexoVersionBadgeButton::presentSheet()
{
    // A second present while the dialog exists does nothing.
    if (sheet_) {
        return;
    }
    // Parented to the badge's window, and deleted by Qt once closed.
    auto* dialog = new QDialog(window());
    dialog->setObjectName("versionSheet");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Told apart from the application's own window by the window manager and the task bar.
    dialog->setWindowTitle(QString::fromStdString(appName_) + QString::fromUtf8(" \u00B7 ")
                           + QString::fromStdString(vexoText("Version & Logs", "Sürüm & Loglar", language_)));
    dialog->setMinimumSize(kSheetMinWidth, kSheetMinHeight);
    auto* layout = new QHBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view's own close button and Escape clear the presented flag, which leads to
    // dismissSheet.
    auto* view = new VexoVersionAndLogsView(appName_, version_, logger_, palette_, language_, {},
                                            [this] { sheetState_->setPresented(false); }, dialog);
    layout->addWidget(view);
    // Escape and the window's own close button end here as well.
    connect(dialog, &QDialog::finished, this, [this] { sheetState_->setPresented(false); });
    sheet_ = dialog;
    sheetView_ = view;
    dialog->resize(kSheetMinWidth, kSheetMinHeight);
    dialog->open();
}

void VexoVersionBadgeButton::dismissSheet()
{
    // Both pointers are cleared before close(), so any re-entry through finished finds no sheet
    // and returns.
    if (QDialog* dialog = sheet_) {
        sheet_ = nullptr;
        sheetView_ = nullptr;
        dialog->close();
    }
}
