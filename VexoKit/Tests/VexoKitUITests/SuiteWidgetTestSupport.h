// Helpers of the suite-widget tests: sibling tools and desktop entries in the run's isolated home, the
// shared bus's mailbox folder, running siblings on the private session bus, and waiting for reports that
// come back through the event loop.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/System/VexoSuiteApp.h"
#include "VexoKitSuiteTests/SuiteTestSupport.h"
#include "VexoKitUI/Design/VexoSuiteWidgetParts.h"

namespace vexo::test {

// Runs the event loop until `condition` holds; false when the patience ran out first.
template <typename Condition>
bool pumpUntil(Condition condition, std::chrono::milliseconds patience = kProcessPatience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline std::string readText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The first descendant of type T. The kit's widget classes carry no meta-object of their own, so
// findChild<T*> without a name would take any widget for one.
template <typename T>
T* firstOf(const QWidget* widget)
{
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (auto* match = dynamic_cast<T*>(child)) {
            return match;
        }
    }
    return nullptr;
}

// Every outcome a widget reports, with whether it arrived on the GUI thread.
struct FeedbackLog {
    std::vector<QString> texts;
    bool allOnGuiThread = true;

    std::function<void(const QString&)> callback()
    {
        return [this](const QString& text) {
            allOnGuiThread = allOnGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            texts.push_back(text);
        };
    }
};

// The widgets look for siblings where the run's isolated HOME and XDG_DATA_HOME point (the shared bus keeps
// the mailbox folder it found first), so each test clears what it put there.
class SuiteWidgetTest : public ::testing::Test {
protected:
    TestDir dir;
    EnvironmentOverride dataDirs{"XDG_DATA_DIRS", (dir / "sys").c_str()};
    const std::string home = std::getenv("HOME");
    const std::string dataHome = std::getenv("XDG_DATA_HOME");

    void TearDown() override
    {
        VexoSuiteWidgetCommands::setExecuteOverride({});
        std::error_code ignored;
        std::filesystem::remove_all(home + "/.local/bin", ignored);
        std::filesystem::remove_all(dataHome + "/applications", ignored);
        std::filesystem::remove_all(commandsDirectory(), ignored);
    }

    std::string suiteBase() const { return dataHome + "/Vexora/SuiteTelemetry"; }
    std::string commandsDirectory() const { return suiteBase() + "/Commands"; }
    std::string mailbox(VexoSuiteApp app) const
    {
        std::string name = VexoSuiteApps::rawValue(app);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return commandsDirectory() + "/" + name + "-cmd.json";
    }

    // The sibling's command-line tool, a shell script, in $HOME/.local/bin.
    void installTool(VexoSuiteApp app, const std::string& script) const
    {
        std::string name = VexoSuiteApps::rawValue(app);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        std::filesystem::create_directories(home + "/.local/bin");
        const std::string path = home + "/.local/bin/" + name + "-cli";
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(("#!/bin/sh\n" + script + "\n").c_str(), file);
        std::fclose(file);
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }

    // The sibling's desktop entry; its program writes `marker` when started.
    void installEntry(VexoSuiteApp app, const std::string& marker) const
    {
        const std::string script = dir.makeFile("bin/start-" + VexoSuiteApps::rawValue(app),
                                                "#!/bin/sh\necho started > '" + marker + "'\n", 0755);
        std::filesystem::create_directories(dataHome + "/applications");
        const std::string path = dataHome + "/applications/" + VexoSuiteApps::bundleIdentifier(app) + ".desktop";
        FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(("[Desktop Entry]\nType=Application\nName=S\nExec=" + script + "\n").c_str(), file);
        std::fclose(file);
    }

    // A running sibling as the registry sees it: its bus name, owned by a fake that records Activate calls.
    std::unique_ptr<ChildProcess> runningSibling(VexoSuiteApp app, const std::string& record) const
    {
        auto fake = std::make_unique<ChildProcess>(
            std::vector<std::string>{VEXO_BUS_FAKE, "--record", record, VexoSuiteApps::bundleIdentifier(app)});
        EXPECT_EQ(fake->readLine(), "ready");
        return fake;
    }

    // A sibling that listens on the shared bus's folder and writes one JSON line per handled command.
    std::unique_ptr<ChildProcess> listeningPeer(VexoSuiteApp app, const std::string& out) const
    {
        auto child = std::make_unique<ChildProcess>(std::vector<std::string>{
            VEXO_SUITE_PEER, "--app", VexoSuiteApps::rawValue(app), "--base", suiteBase(), "--out", out, "--count",
            "1", "--own-name"});
        EXPECT_EQ(child->readLine(), "ready");
        return child;
    }
};

} // namespace vexo::test
