// SIGTERM, SIGINT and SIGHUP reach the GUI thread as ordinary calls, so a quit through them saves the state
// like any other.
#include <csignal>
#include <vector>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoTreskApp/App/TerminationSignals.h"

namespace {

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInTheOrderSent)
{
    std::vector<int> received;
    {
        vexo::app::TerminationSignals signalsSeen([&received](int number) { received.push_back(number); });
        ASSERT_TRUE(signalsSeen.isInstalled());
        for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
            ASSERT_EQ(raise(number), 0);
        }
        // The handler only wrote into the pipe: nothing has run yet.
        EXPECT_TRUE(received.empty());
        EXPECT_TRUE(vexo::app::test::AppTestModel::waitFor([&] { return received.size() == 3; }));
    }
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
    struct sigaction current{};
    sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

} // namespace
