// The version sheet's runtime log card: the newest entries of the application's current log file at or above a
// chosen level, with refresh, copy as plain text, reveal in the file manager and clear. It works on the sheet's
// view state; the list changes only on a reload, a filter change or a clear. The log is read by the logger's
// writer thread (the GUI thread never waits on the disk) and the answer is applied when it comes.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QWidget>

#include <array>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoKitUI/Design/VexoGlassComponents.h"
#include "VexoKitUI/Design/VexoRuntimeLogRows.h"
#include "VexoKitUI/Design/VexoVersionLogsViewState.h"

class VexoRuntimeLogsCard : public QWidget {
public:
    static constexpr int kListLimit = 120;
    static constexpr int kCopyLimit = 250;

    VexoRuntimeLogsCard(VexoAppLogger& logger, VexoProductPalette palette, VexoLanguage language,
                        VexoVersionLogsViewState& state, QWidget* parent = nullptr);

    // The refresh button's action.
    void reload();
    // A segment of the filter: stores the level, then reloads.
    void chooseLevel(VexoLogLevel level);
    // Up to 250 entries at or above the level, oldest first, replace the clipboard's text.
    void copyEntries();
    // Removes the log file and its rotated copies, then reloads. No confirmation.
    void clearLog();
    void revealLog();
    // Whether a read, copy or clear asked of the logger has not answered yet.
    bool isWaitingForLog() const { return waiting_ > 0; }

    QAbstractButton* filterButton(VexoLogLevel level) const;
    QWidget* filter() const { return filter_; }
    VexoStyledButton* refreshButton() const { return refresh_; }
    VexoStyledButton* copyButton() const { return copy_; }
    VexoStyledButton* folderButton() const { return folder_; }
    VexoStyledButton* clearButton() const { return clear_; }
    QLabel* emptyLabel() const { return empty_; }
    // One painted row per listed entry, newest first.
    VexoRuntimeLogRows* rows() const { return rows_; }
    int rowCount() const { return rows_->rowCount(); }

private:
    QWidget* buildHeader();
    void rebuildRows();
    void syncFilter();
    void syncCopyText();
    // Runs `apply` on the GUI thread while the card lives; the logger answers on its own thread.
    template <typename Apply> auto onGuiThread(Apply apply);

    VexoAppLogger& logger_;
    VexoProductPalette palette_;
    VexoLanguage language_;
    VexoVersionLogsViewState& state_;
    int waiting_ = 0;

    QWidget* filter_ = nullptr;
    QButtonGroup* segments_ = nullptr;
    std::array<QAbstractButton*, 4> segmentButtons_{};
    VexoStyledButton* refresh_ = nullptr;
    VexoStyledButton* copy_ = nullptr;
    VexoStyledButton* folder_ = nullptr;
    VexoStyledButton* clear_ = nullptr;
    QLabel* empty_ = nullptr;
    VexoRuntimeLogRows* rows_ = nullptr;
};
