// What a pane shows at This PC: a scrolling overview with the computer's name and two buttons (connect to a
// server, refresh the drives), the Quick Access favourites and the mounted volumes as tiles, and the most
// recent folders as rows. Rebuilt whenever one of those values or the language changes; it keeps no state.
// Opening anything makes its own pane the active one first and records no recent folder.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"
#include "VexoTreskCore/Models/MountedVolumeInfo.h"

class QAbstractButton;

namespace vexo::viewmodel {
class TreskPaneState;
class TreskStudioViewModel;
} // namespace vexo::viewmodel

namespace vexo::app {

class ThisPCDriveTile;
class ThisPCFavoriteTile;
class ThisPCRecentRow;
class TreskModelSignals;

class ThisPCDashboardView : public QScrollArea {
public:
    ThisPCDashboardView(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    vexo::viewmodel::TreskPaneState& pane() const;
    vexo::viewmodel::TreskStudioViewModel& viewModel() const;

    // One heading as shown: its title and "(n)".
    struct Heading {
        QString title;
        QString count;
    };
    const std::vector<Heading>& headings() const { return headings_; }
    const QString& computerName() const { return computerName_; }
    QAbstractButton* connectServerButton() const { return connect_; }
    QAbstractButton* refreshDrivesButton() const { return refresh_; }
    std::vector<ThisPCFavoriteTile*> favoriteTiles() const;
    std::vector<ThisPCDriveTile*> driveTiles() const;
    std::vector<ThisPCRecentRow*> recentRows() const;
    // How often the content was built.
    int buildCount() const { return builds_; }

    // Where the computer's name is read from (the pretty host name's file); a seam for tests. It is read on a
    // lane at every build; the header shows the name known before until the answer comes.
    static void setMachineInfoPath(std::string path);

    static constexpr int kMaxRecentRows = 8;

private:
    void rebuild();
    QWidget* header();
    QWidget* sectionHeader(const QString& title, int count);
    ThisPCDriveTile* driveTile(const MountedVolumeInfo& volume);
    // Focuses this pane, then lists the folder there with history.
    void openFolder(const std::string& path);
    QString text(std::string_view en, std::string_view tr) const;

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    VexoLanguage language_;
    QPointer<QWidget> content_;
    QAbstractButton* connect_ = nullptr;
    QAbstractButton* refresh_ = nullptr;
    std::vector<Heading> headings_;
    QString computerName_;
    QPointer<QLabel> computerNameLabel_;
    int builds_ = 0;
    vexo::viewmodel::LifetimeToken lifetime_;
};

} // namespace vexo::app
