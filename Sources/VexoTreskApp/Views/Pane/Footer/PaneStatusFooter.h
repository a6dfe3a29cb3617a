// The one-line footer at the bottom of every pane: what it lists (or the drives on This PC), the size of the
// selection or of everything listed, the active pane's free space, and the pane's small tools (folder sizes,
// Extract All inside an archive, the grid's icon size, the view presets). The counts are worked out once
// per change of the selection, the listing or the settings, over the pane's shown rows without copying them.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskCore/Models/BrowsingEnums.h"
#include "VexoTreskCore/Models/FileEntry.h"

class QLabel;
class QSlider;

namespace vexo::viewmodel {
class TreskPaneState;
}

namespace vexo::app {

class PaneChipButton;
class PaneViewPresetButton;
class TreskModelSignals;

// What a row adds to a sum of sizes: a folder its measured size (0 until measured), anything else its own
// size; below 0 counts as 0.
std::int64_t footerEntryBytes(const FileEntry& entry);
// The sizes of the pane's selected shown rows, summed by footerEntryBytes.
std::int64_t footerSelectionBytes(const vexo::viewmodel::TreskPaneState& pane);

struct FooterCounts {
    bool onThisPC = false;
    std::int64_t driveCount = 0;
    std::int64_t itemCount = 0;
    std::int64_t selectedCount = 0; // the selected ids, listed or not
    std::int64_t selectedBytes = 0;
    std::int64_t visibleBytes = 0;
    std::optional<std::string> freeSpace;
};

struct FooterTexts {
    std::string counts;
    // "|  " and the selection or the total; empty on This PC.
    std::string sizes;
    bool sizesAreSelection = false;
    // "|  " and the free space; empty without one.
    std::string freeSpace;
};
FooterTexts footerTexts(const FooterCounts& counts, VexoLanguage language);

// Where Extract All puts an archive: the opposite pane's local folder when there is one, else the folder
// that holds the archive.
std::string extractAllDestination(const std::string& archiveURL, const std::optional<std::string>& oppositeFolder);

class PaneStatusFooter : public QWidget {
public:
    PaneStatusFooter(TreskModelSignals& modelSignals, int paneIndex, QWidget* parent = nullptr);

    // One view-preset button; a click focuses this pane and applies the preset to it.
    PaneViewPresetButton* footerViewButton(ExplorerViewPreset preset, const QString& symbol, const QString& help);

    QLabel* countsLabel() const { return counts_; }
    QLabel* sizesLabel() const { return sizes_; }
    QLabel* freeSpaceLabel() const { return freeSpace_; }
    PaneChipButton* sizesButton() const { return sizesButton_; }
    PaneChipButton* extractAllButton() const { return extractButton_; }
    QSlider* iconSizeSlider() const { return slider_; }
    PaneViewPresetButton* presetButton(std::size_t index) const { return presets_.at(index); }
    // How often the counts were worked out: once per change that can alter them.
    std::uint64_t countsRevision() const { return countsRevision_; }

    // Reads the pane and the model again: the counts, then the rest.
    void refresh();

    // The slider holds hundredths of a point (it is integer; the setting is not).
    static constexpr int kSliderMinimum = 5600;
    static constexpr int kSliderMaximum = 14000;
    static constexpr int kSliderWidth = 68;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    vexo::viewmodel::TreskPaneState& pane() const;
    void refreshCounts();
    void refreshTools();
    void extractAll();

    TreskModelSignals& modelSignals_;
    int paneIndex_;
    QLabel* counts_ = nullptr;
    QLabel* sizes_ = nullptr;
    QLabel* freeSpace_ = nullptr;
    PaneChipButton* sizesButton_ = nullptr;
    PaneChipButton* extractButton_ = nullptr;
    QSlider* slider_ = nullptr;
    std::array<PaneViewPresetButton*, 4> presets_{};
    std::uint64_t countsRevision_ = 0;
    std::optional<bool> sizesStyledAsSelection_;
};

} // namespace vexo::app
