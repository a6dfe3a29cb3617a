/*
 * Gives conflict policies and undoable actions their English or Turkish text, builds the clash and
 * job records, and derives which side of a clash is newer or larger, a job's progress and the
 * clipboard's path set. Clash records take their id from the normalized destination path, so two
 * clashes over one target share it. A job snapshot is built once, then updated through its setters
 * while progressFraction reads the current totals.
 */
#include "VexoTreskCore/Models/OperationsModels.h"

#include <algorithm>

#include <fmt/format.h>

#include "VexoKit/Localization/VexoText.h"
#include "VexoKit/Platform/StandardPath.h"
#include "VexoTreskCore/Models/FileURL.h"

std::string label(ConflictPolicy policy, VexoLanguage language)
{
    switch (policy) {
    case ConflictPolicy::keepBoth:
        return vexoText("Keep Both (Auto-Suffix)", "İkisini de Koru (Oto-Ek)", language);
    case ConflictPolicy::overwrite:
        return vexoText("Replace Existing", "Üzerine Yaz", language);
    case ConflictPolicy::overwriteIfNewer:
        return vexoText("Replace Only if Newer", "Sadece Yeniyse Üzerine Yaz", language);
    case ConflictPolicy::skip:
        return vexoText("Skip Existing", "Mevcutları Atla", language);
    }
    // Reached only for a value outside the enumeration, such as one cast from a bad integer, and
    // gives an empty label.
    return {};
}

// id_ is declared first, so it reads destinationURL before the later initialiser moves it away.
TransferConflictItem::TransferConflictItem(std::string name, std::string sourceURL, std::string destinationURL,
                                           bool isDirectory, std::int64_t sourceSizeBytes,
                                           std::int64_t destinationSizeBytes,
                                           std::optional<vexo::Date> sourceModifiedAt,
                                           std::optional<vexo::Date> destinationModifiedAt)
    : id_(FileURL::path(destinationURL))
    , name_(std::move(name))
    , sourceURL_(std::move(sourceURL))
    , destinationURL_(std::move(destinationURL))
    , isDirectory_(isDirectory)
    , sourceSizeBytes_(sourceSizeBytes)
    , destinationSizeBytes_(destinationSizeBytes)
    , sourceModifiedAt_(sourceModifiedAt)
    , destinationModifiedAt_(destinationModifiedAt)
{
}

bool TransferConflictItem::isSourceNewer() const
{
    // Both dates must be present. A gap of one second or less makes neither side newer; for
    // example, 10.5 s against 10.0 s counts as equal.
    return sourceModifiedAt_ && destinationModifiedAt_
        && sourceModifiedAt_->timeIntervalSince(*destinationModifiedAt_) > 1.0;
}

bool TransferConflictItem::isDestinationNewer() const
{
    return sourceModifiedAt_ && destinationModifiedAt_
        && destinationModifiedAt_->timeIntervalSince(*sourceModifiedAt_) > 1.0;
}

bool TransferConflictItem::isSourceLarger() const
{
    // Folders never count as larger, whatever sizes they carry.
    return !isDirectory_ && sourceSizeBytes_ > destinationSizeBytes_;
}

TransferJobSnapshot::TransferJobSnapshot(std::string id, TransferJobKind kind, std::string title,
                                         std::int64_t totalItems, std::int64_t completedItems,
                                         std::int64_t totalBytes, std::int64_t completedBytes,
                                         std::string currentItemName, double bytesPerSecond, bool usedAPFSClone,
                                         TransferJobStatus status, vexo::Date startedAt)
    : id_(std::move(id))
    , kind_(kind)
    , title_(std::move(title))
    , totalItems_(totalItems)
    , completedItems_(completedItems)
    , totalBytes_(totalBytes)
    , completedBytes_(completedBytes)
    , currentItemName_(std::move(currentItemName))
    , bytesPerSecond_(bytesPerSecond)
    , usedAPFSClone_(usedAPFSClone)
    , status_(std::move(status))
    , startedAt_(startedAt)
{
}

double TransferJobSnapshot::progressFraction() const
{
    double fraction = 0.0;
    // Bytes win whenever their total is at least 1, so 300 of 1200 bytes gives 0.25 even if the
    // items say otherwise. With neither total known, the fraction stays 0.
    if (totalBytes_ >= 1) {
        fraction = static_cast<double>(completedBytes_) / static_cast<double>(totalBytes_);
    } else if (totalItems_ >= 1) {
        fraction = static_cast<double>(completedItems_) / static_cast<double>(totalItems_);
    }
    // The clamp is needed because completed counts can run past the totals or below zero; for
    // example, 1300 of 1200 bytes shows 1.
    return std::min(std::max(fraction, 0.0), 1.0);
}

std::string UndoableFileAction::description(VexoLanguage language) const
{
    // The count adds pairs and urls. For every action the factories make, one of the two is empty,
    // so n is the size of the other.
    const std::size_t n = itemCount();
    switch (kind_) {
    case Kind::moved:
        return vexoText(fmt::format("Move {} item(s)", n), fmt::format("{} öğeyi taşıma", n), language);
    case Kind::copied:
        return vexoText(fmt::format("Copy {} item(s)", n), fmt::format("{} öğeyi kopyalama", n), language);
    case Kind::renamed:
        return vexoText(fmt::format("Rename {} item(s)", n), fmt::format("{} öğeyi yeniden adlandırma", n),
                        language);
    case Kind::created:
        return vexoText(fmt::format("Create {} item(s)", n), fmt::format("{} öğe oluşturma", n), language);
    case Kind::trashed:
        return vexoText(fmt::format("Trash {} item(s)", n), fmt::format("{} öğeyi Çöp'e taşıma", n), language);
    }
    // Reached only for a kind outside the enumeration.
    return {};
}

std::set<std::string> FileClipboardState::pathSet() const
{
    std::set<std::string> paths;
    for (const std::string& url : urls) {
        // Standardizing merges two spellings of one path, such as a/./b and a/b, into one entry,
        // so the set can be smaller than urls.
        paths.insert(vexo::standardpath::standardized(url));
    }
    return paths;
}
