// Helpers of the version badge, feedback button and version sheet tests: an event loop pumped until a
// condition holds, addresses the feedback button hands to the desktop, and log and release files of our own.
#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VexoKit/Platform/UrlOpener.h"
#include "VexoKit/System/VexoAppLogger.h"
#include "VexoKit/System/VexoReleaseLog.h"

namespace vexo::test::versionsheet {

// Runs the event loop until `condition` holds; false when five seconds ran out first.
template <typename Condition>
bool pumpFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs the default accessibility action ("Press") of the widget, as an assistive tool would.
inline bool pressThroughAccessibility(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    if (!face || !face->actionInterface()) {
        return false;
    }
    const QStringList actions = face->actionInterface()->actionNames();
    if (!actions.contains(QAccessibleActionInterface::pressAction())) {
        return false;
    }
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Every address handed to the desktop's URL opener while it lives.
class OpenedAddresses {
public:
    OpenedAddresses()
    {
        vexo::urlopener::setLauncher([this](const std::string& url) { urls.push_back(url); });
    }
    ~OpenedAddresses() { vexo::urlopener::setLauncher({}); }
    OpenedAddresses(const OpenedAddresses&) = delete;
    OpenedAddresses& operator=(const OpenedAddresses&) = delete;

    std::vector<std::string> urls;
};

inline VexoLogEntry logEntry(std::string id, std::string timestamp, VexoLogLevel level, std::string category,
                             std::string message)
{
    return VexoLogEntry{std::move(id), std::move(timestamp), level, std::move(category), std::move(message), "2.1.0",
                        "57"};
}

// Writes the entries as the logger's current file, oldest first, replacing what was there.
inline void writeLogFile(const VexoAppLogger& logger, const std::vector<VexoLogEntry>& oldestFirst)
{
    std::filesystem::create_directories(logger.logDirectoryURL());
    std::ofstream file(logger.currentLogFileURL(), std::ios::binary | std::ios::trunc);
    for (const auto& entry : oldestFirst) {
        file << entry.jsonLine() << '\n';
    }
}

inline std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeReleaseLog(const std::string& folder, const std::vector<VexoReleaseLogRecord>& oldestFirst)
{
    std::filesystem::create_directories(folder);
    std::ofstream file(folder + "/" + VexoReleaseLogReader::kResourceName, std::ios::binary | std::ios::trunc);
    for (const auto& record : oldestFirst) {
        file << record.jsonLine() << '\n';
    }
}

} // namespace vexo::test::versionsheet
