// The version sheet's page: the version and release card, the release history shipped with the application and
// the runtime log card, one scrolling column. With a close action it adds a header row with the brand mark and a
// close button, Escape closes it, and it lies on the palette's ground; embedded without one it is the bare
// column. Every showing reloads both lists.
#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/Platform/Bundle.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoReleaseLog.h"
#include "VexoKit/Utilities/VexoAppVersion.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoVersionLogsViewState.h"

class VexoBrandMark;
class VexoFeedbackButton;
class VexoGroundBackground;
class VexoRuntimeLogsCard;
class VexoVersionBadge;

class VexoVersionAndLogsView : public QWidget {
public:
    using OnClose = std::function<void()>;
    static constexpr int kListLimit = 120;

    // `bundle` is where the release log is looked up: the running program's resources unless a host says
    // otherwise.
    VexoVersionAndLogsView(std::string appName, VexoAppVersion version, VexoAppLogger& logger,
                           VexoProductPalette palette, VexoLanguage language,
                           std::vector<VexoReleaseLogRecord> fallbackReleases, OnClose onClose,
                           QWidget* parent = nullptr, vexo::Bundle bundle = vexo::Bundle::main());
    ~VexoVersionAndLogsView() override;

    const std::string& appName() const { return appName_; }
    const VexoAppVersion& version() const { return version_; }
    VexoAppLogger& logger() const { return logger_; }
    VexoProductPalette palette() const { return palette_; }
    VexoLanguage language() const { return language_; }
    const std::vector<VexoReleaseLogRecord>& fallbackReleases() const { return fallbackReleases_; }
    VexoVersionLogsViewState& uiState() const { return *state_; }

    // The bundle's records for the application (the fallback records when it has none) and the newest log
    // entries at the chosen level.
    void reloadAll();

    // The page's parts; the header's are null without a close action.
    QWidget* headerRow() const { return header_; }
    VexoBrandMark* brandMark() const { return brandMark_; }
    QLabel* titleLabel() const { return title_; }
    QAbstractButton* closeButton() const { return close_; }
    VexoGroundBackground* ground() const { return ground_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* versionSummaryCard() const { return versionCard_; }
    QWidget* releaseHistoryCard() const { return releaseCard_; }
    QWidget* runtimeLogsCard() const;
    VexoRuntimeLogsCard* logs() const { return logs_; }
    VexoVersionBadge* versionBadge() const { return badge_; }
    VexoFeedbackButton* feedbackButton() const { return feedback_; }
    QLabel* logFileLabel() const { return logFile_; }
    QLabel* emptyReleasesLabel() const { return emptyReleases_; }
    // The release history is read off the GUI thread; true until the newest reading has arrived.
    bool isLoadingReleases() const { return releasesLoading_ != releasesShown_; }
    // One block per shown record, in the order of the records.
    QWidget* releaseBlocks() const { return releaseBlocks_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildVersionCard();
    QWidget* buildReleaseCard();
    QWidget* infoChip(const QString& title, const QString& value);
    QWidget* releaseBlock(const VexoReleaseLogRecord& record);
    void rebuildReleases();
    QString text(std::string_view en, std::string_view tr) const;

    std::string appName_;
    VexoAppVersion version_;
    VexoAppLogger& logger_;
    VexoProductPalette palette_;
    VexoLanguage language_;
    std::vector<VexoReleaseLogRecord> fallbackReleases_;
    OnClose onClose_;
    vexo::Bundle bundle_;
    VexoVersionLogsViewState* state_ = nullptr;

    QWidget* header_ = nullptr;
    VexoBrandMark* brandMark_ = nullptr;
    QLabel* title_ = nullptr;
    QAbstractButton* close_ = nullptr;
    VexoGroundBackground* ground_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* versionCard_ = nullptr;
    QWidget* releaseCard_ = nullptr;
    QWidget* logsCard_ = nullptr;
    VexoRuntimeLogsCard* logs_ = nullptr;
    VexoVersionBadge* badge_ = nullptr;
    VexoFeedbackButton* feedback_ = nullptr;
    QLabel* logFile_ = nullptr;
    QLabel* emptyReleases_ = nullptr;
    QWidget* releaseBlocks_ = nullptr;
    std::uint64_t releasesLoading_ = 0;
    std::uint64_t releasesShown_ = 0;
};
