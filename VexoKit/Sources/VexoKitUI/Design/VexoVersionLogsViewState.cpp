/*
 * Setters for the version sheet's per-showing state. Each one stores the new value and emits its
 * change signal only when the value differs, so setting an equal value again emits nothing.
 */
#include "VexoKitUI/Design/VexoVersionLogsViewState.h"

void VexoVersionLogsViewState::setSelectedMinLevel(VexoLogLevel level)
{
    if (level != selectedMinLevel_) {
        selectedMinLevel_ = level;
        emit selectedMinLevelChanged();
    }
}

void VexoVersionLogsViewState::setEntries(std::vector<VexoLogEntry> entries)
{
    // The whole vector is compared by value before it is moved in, so an equal list is dropped
    // without a signal.
    if (entries != entries_) {
        entries_ = std::move(entries);
        emit entriesChanged();
    }
}

void VexoVersionLogsViewState::setReleases(std::vector<VexoReleaseLogRecord> releases)
{
    if (releases != releases_) {
        releases_ = std::move(releases);
        emit releasesChanged();
    }
}

void VexoVersionLogsViewState::setCopiedToast(bool copied)
{
    if (copied != copiedToast_) {
        copiedToast_ = copied;
        emit copiedToastChanged();
    }
}
