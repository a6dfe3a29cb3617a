// The credits views' test bench: a real credits store on a manual executor, its manager keeping the token
// file in the test's own data folder and talking to the fake gateway through VEXORA_API_URL.
#pragma once

#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "DesignTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "TestSupport/TestDir.h"
#include "VexoKit/Cloud/VexoCreditsAccountStore.h"
#include "VexoKitTests/FakeGateway.h"

namespace vexo::test {

// The ground the credits views sit on in the wallet popover.
inline QColor creditsGround() { return QColor(18, 21, 40); }

struct CreditsBench {
    TestDir dir;
    EnvironmentOverride dataHome{"XDG_DATA_HOME", (dir / "data").c_str()};
    EnvironmentOverride configHome{"XDG_CONFIG_HOME", (dir / "config").c_str()};
    EnvironmentOverride accountDir{"VEXORA_ACCOUNT_DIR", nullptr};
    EnvironmentOverride legacyAccountDir{"VEXORADIN_ACCOUNT_DIR", nullptr};
    FakeGateway gateway;
    EnvironmentOverride api{"VEXORA_API_URL", gateway.baseURL().c_str()};
    std::shared_ptr<VexoCreditsAccountManager> manager = std::make_shared<VexoCreditsAccountManager>();
    std::shared_ptr<VexoManualExecutor> executor = std::make_shared<VexoManualExecutor>();
    std::shared_ptr<VexoCreditsAccountStore> store = std::make_shared<VexoCreditsAccountStore>(manager, executor);

    // Runs the store's jobs and the Qt events they cause, waiting for workers to report, until `condition`.
    bool runUntil(const std::function<bool()>& condition)
    {
        for (int round = 0; round < 400; ++round) {
            executor->runUntilIdle();
            QApplication::processEvents();
            if (condition()) {
                return true;
            }
            executor->waitAndRun(std::chrono::milliseconds(50));
        }
        return condition();
    }

    void pump()
    {
        executor->runUntilIdle();
        QApplication::processEvents();
    }

    // Signed in with this profile (a JSON object text).
    bool signIn(const std::string& profile)
    {
        manager->saveToken("vxo_test");
        gateway.script("GET /v1/me", {200, profile});
        gateway.script("GET /v1/ai/models", {200, R"({"credit_unit_micros":1000000,"providers":[],"aliases":[]})"});
        return refresh();
    }

    bool refresh()
    {
        bool done = false;
        store->refresh([&] { done = true; });
        return runUntil([&] { return done; });
    }

    std::vector<FakeGateway::Recorded> requestsTo(const std::string& method, const std::string& pathPrefix) const
    {
        std::vector<FakeGateway::Recorded> found;
        for (const auto& request : gateway.requests()) {
            if (request.method == method && request.target.rfind(pathPrefix, 0) == 0) {
                found.push_back(request);
            }
        }
        return found;
    }
};

// Lays the widget out at `width` and its height for that width.
inline void layOut(QWidget& widget, int width)
{
    widget.ensurePolished();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    const int height = widget.hasHeightForWidth() ? widget.heightForWidth(width) : widget.sizeHint().height();
    widget.resize(width, height);
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
}

inline QImage renderCredits(QWidget& widget, int width)
{
    layOut(widget, width);
    return renderOver(widget, creditsGround());
}

} // namespace vexo::test
