// The version badge a window header shows: the version capsule, which opens the version sheet (release history
// and runtime log) over its window, and beside it, when asked, the compact feedback button. The sheet is a
// window-modal dialog made anew for each showing and deleted when it closes; sheetState() follows it both ways.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/Utilities/VexoAppVersion.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoVersionAndLogsView.h"
#include "VexoKitUI/Design/VexoVersionSheetState.h"

class VexoFeedbackButton;
class VexoVersionBadge;

class VexoVersionBadgeButton : public QWidget {
public:
    static constexpr int kSheetMinWidth = 720;
    static constexpr int kSheetMinHeight = 560;

    // Without a logger the badge uses the shared logger of `appName`.
    VexoVersionBadgeButton(std::string appName, VexoAppVersion version, VexoAppLogger* logger,
                           VexoProductPalette palette, VexoLanguage language, bool showBuild, bool showFeedbackButton,
                           QWidget* parent = nullptr);
    ~VexoVersionBadgeButton() override;

    const std::string& appName() const { return appName_; }
    const VexoAppVersion& version() const { return version_; }
    VexoAppLogger& logger() const { return logger_; }
    VexoProductPalette palette() const { return palette_; }
    VexoLanguage language() const { return language_; }
    bool showsBuild() const { return showBuild_; }
    bool showsFeedbackButton() const { return feedback_ != nullptr; }

    // A host whose language changes hands the new one on: the tooltip and feedback button follow at once, the
    // sheet from its next showing.
    void setLanguage(VexoLanguage language);

    VexoVersionSheetState& sheetState() const { return *sheetState_; }
    VexoVersionBadge* badge() const { return badge_; }
    VexoFeedbackButton* feedbackButton() const { return feedback_; }
    // The sheet while it is on screen, else null.
    QDialog* sheet() const { return sheet_; }
    VexoVersionAndLogsView* sheetView() const { return sheetView_; }

    // "Version v1.2.3 (57) — Click to view Release History & Logs", whatever showBuild says.
    static QString tooltip(const VexoAppVersion& version, VexoLanguage language);

private:
    void presentSheet();
    void dismissSheet();

    std::string appName_;
    VexoAppVersion version_;
    VexoAppLogger& logger_;
    VexoProductPalette palette_;
    VexoLanguage language_;
    bool showBuild_;
    VexoVersionSheetState* sheetState_ = nullptr;
    VexoVersionBadge* badge_ = nullptr;
    VexoFeedbackButton* feedback_ = nullptr;
    QPointer<QDialog> sheet_;
    QPointer<VexoVersionAndLogsView> sheetView_;
};
