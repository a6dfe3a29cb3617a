// What one showing of the version sheet holds: the log filter, the listed log entries, the release records and
// whether the entries were copied. A new one starts every showing; nothing is kept.
#pragma once

#include <QObject>

#include <vector>

#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoReleaseLog.h"

class VexoVersionLogsViewState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    VexoLogLevel selectedMinLevel() const { return selectedMinLevel_; }
    void setSelectedMinLevel(VexoLogLevel level);
    // Newest first.
    const std::vector<VexoLogEntry>& entries() const { return entries_; }
    void setEntries(std::vector<VexoLogEntry> entries);
    // Newest first.
    const std::vector<VexoReleaseLogRecord>& releases() const { return releases_; }
    void setReleases(std::vector<VexoReleaseLogRecord> releases);
    bool copiedToast() const { return copiedToast_; }
    void setCopiedToast(bool copied);

    // Each announces only a change of its value.
signals:
    void selectedMinLevelChanged();
    void entriesChanged();
    void releasesChanged();
    void copiedToastChanged();

private:
    VexoLogLevel selectedMinLevel_ = VexoLogLevel::debug;
    std::vector<VexoLogEntry> entries_;
    std::vector<VexoReleaseLogRecord> releases_;
    bool copiedToast_ = false;
};
