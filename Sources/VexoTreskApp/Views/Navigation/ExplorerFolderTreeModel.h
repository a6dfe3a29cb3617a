// The folder tree's own state: which folders are shown open and the subfolders listed for each, keyed by
// standardized path. A level is listed off the GUI thread the first time it is opened and kept until the
// tree is refreshed; nothing marks a listing in flight, so the one that arrives last is kept.
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "VexoKit/System/VexoMainExecutor.h"
#include "VexoTreskApp/ViewModels/Runtime/BackgroundLanes.h"
#include "VexoTreskApp/ViewModels/Runtime/ModelTask.h"

namespace vexo::app {

class ExplorerFolderTreeModel : public QObject {
    Q_OBJECT

public:
    ExplorerFolderTreeModel(std::shared_ptr<vexo::viewmodel::BackgroundLanes> lanes,
                            std::shared_ptr<VexoMainExecutor> executor, QObject* parent = nullptr);

    const std::set<std::string>& expandedPaths() const { return expandedPaths_; }
    // A missing key: not listed yet; an empty list: listed, no subfolders.
    const std::map<std::string, std::vector<std::string>>& childrenByPath() const { return childrenByPath_; }

    void toggleExpand(const std::string& url, bool showHidden);
    void loadChildrenIfNeeded(const std::string& url, bool showHidden);
    // Drops every cached level and lists each expanded one again.
    void refreshExpanded(bool showHidden);
    // Expands the folder and each ancestor up to the home folder or "/".
    void revealPath(const std::string& url, bool showHidden);

    // The key of a folder: its path with "." and ".." resolved and no trailing slash.
    static std::string key(const std::string& url);
    // The folders revealPath expands, from the topmost down to the folder itself.
    static std::vector<std::string> revealChain(const std::string& url, const std::string& homePath);

    static constexpr std::int64_t kListingLimit = 140;

signals:
    // After expandedPaths or childrenByPath changed.
    void changed();

private:
    std::shared_ptr<vexo::viewmodel::BackgroundLanes> lanes_;
    std::shared_ptr<VexoMainExecutor> executor_;
    vexo::viewmodel::LifetimeToken lifetime_;
    std::set<std::string> expandedPaths_;
    std::map<std::string, std::vector<std::string>> childrenByPath_;
};

} // namespace vexo::app
