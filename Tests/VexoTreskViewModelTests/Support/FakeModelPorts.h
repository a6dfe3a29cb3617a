// Ports for model tests: each records its calls and answers from what the test set beforehand.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VexoTreskApp/ViewModels/Ports/TreskModelPorts.h"

namespace vexo::viewmodel::test {

// Opens nothing: every call is appended to calls in arrival order, and each answer comes from a
// public field set before the call, so one setting covers every later call of that kind.
class FakeWorkspace : public WorkspacePort {
public:
    struct Call {
        std::string kind; // "openFile", "openFolder", "openURL", "reveal"
        std::vector<std::string> targets;
        // Defaulted equality lets a test compare the whole recorded list with an expected one in a
        // single assertion.
        bool operator==(const Call&) const = default;
    };

    OpenOutcome openFile(const std::string& path) override { return record("openFile", {path}, fileOutcome); }
    OpenOutcome openFolder(const std::string& path) override { return record("openFolder", {path}, folderOutcome); }
    bool openURL(const std::string& url) override
    {
        calls.push_back({"openURL", {url}});
        return urlTaken;
    }
    bool revealItems(const std::vector<std::string>& paths) override
    {
        calls.push_back({"reveal", paths});
        return revealWorks;
    }

    std::vector<Call> calls;
    OpenOutcome fileOutcome = OpenOutcome::opened;
    OpenOutcome folderOutcome = OpenOutcome::opened;
    bool urlTaken = true;
    bool revealWorks = true;

private:
    // Shared by openFile and openFolder; targets is taken by value and moved in, so the recorded
    // entry owns its copy.
    OpenOutcome record(const char* kind, std::vector<std::string> targets, OpenOutcome answer)
    {
        calls.push_back({kind, std::move(targets)});
        return answer;
    }
};

// Holds one kind of content at a time: writing file URLs clears the text and writing text clears
// the file URLs, while writes counts both.
class FakePasteboard : public PasteboardPort {
public:
    void writeFileURLs(const std::vector<std::string>& paths) override
    {
        fileURLs = paths;
        text.clear();
        ++writes;
    }
    // Reading never sees what was written; it answers only from urls, which the test fills
    // beforehand.
    std::vector<std::string> readURLs() override { return urls; }
    void writeText(const std::string& value) override
    {
        text = value;
        fileURLs.clear();
        ++writes;
    }

    std::vector<std::string> fileURLs; // what was written as files
    std::string text;
    std::vector<std::string> urls; // what reading answers
    int writes = 0;
};

class FakeAlerts : public AlertPort {
public:
    // Answers in order; once the script runs out, the second button (the safe one) is chosen.
    bool ask(const AlertRequest& request) override
    {
        // The request is recorded before the script is read, so asked lists every alert, including
        // those given the default answer.
        asked.push_back(request);
        if (answers.empty()) {
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<bool> answers;
    std::vector<AlertRequest> asked;
};

class FakeSharing : public SharePort {
public:
    // Paths are recorded whether or not sharing works; the result reports only hasWindow, so a
    // test can act out having no window to share from.
    bool share(const std::vector<std::string>& paths) override
    {
        shared.push_back(paths);
        return hasWindow;
    }

    std::vector<std::vector<std::string>> shared;
    bool hasWindow = true;
};

class FakeKeyboard : public KeyboardModifiersPort {
public:
    bool isCopyModifierDown() const override { return copyModifierDown; }
    bool copyModifierDown = false;
};

// Keeps each mount's completion instead of answering, so the test decides when and with what
// outcome a mount ends.
class FakeNetworkMount : public NetworkMountPort {
public:
    struct Call {
        std::string url;
        std::string typedPassword;
        std::function<void(vexo::mounts::MountResult)> completion;
    };
    void mount(const std::string& url, std::string typedPassword,
               std::function<void(vexo::mounts::MountResult)> completion) override
    {
        calls.push_back({url, std::move(typedPassword), std::move(completion)});
    }
    // Answers the oldest waiting mount as the service would, on the test's (main) thread.
    void finish(vexo::mounts::MountOutcome outcome, std::string message = {})
    {
        // answered indexes the next unfinished call, so finishes go oldest first; at throws
        // std::out_of_range once every recorded mount is answered, and the finished entry is left
        // moved-from.
        Call call = std::move(calls.at(answered++));
        call.completion({outcome, std::move(message)});
    }

    std::vector<Call> calls;
    // Calls below this index have already been finished.
    std::size_t answered = 0;
};

// Every port a fake, kept typed so tests can script and read them.
struct FakeModelPorts {
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>();
    std::shared_ptr<FakeSharing> sharing = std::make_shared<FakeSharing>();
    std::shared_ptr<FakeKeyboard> keyboard = std::make_shared<FakeKeyboard>();
    std::shared_ptr<FakeNetworkMount> networkMount = std::make_shared<FakeNetworkMount>();

    // The bundle shares these same fake objects, so what the model does through it shows up in the
    // fields the test reads.
    TreskModelPorts bundle() const { return {workspace, pasteboard, alerts, sharing, keyboard, networkMount}; }
};

} // namespace vexo::viewmodel::test
