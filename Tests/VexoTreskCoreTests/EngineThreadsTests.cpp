/*
 * Checks how EngineThreads turns the processors a thread may run on into thread-pool sizes, and
 * how it reads CPU quotas from cgroup file text. The affinity test narrows the mask on a scratch
 * thread to one or two processors, then compares usableProcessors and poolSize with the count the
 * mask allows. The quota tests pass file contents straight to the parsers.
 */
#include "VexoTreskCore/Engine/EngineThreads.h"

#include <optional>
#include <sched.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Lists the processor numbers in the calling thread's affinity mask, since pid 0 means the caller.
// A failed query returns an empty list.
std::vector<int> allowedProcessors()
{
    std::vector<int> processors;
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (::sched_getaffinity(0, sizeof mask, &mask) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mask)) {
                processors.push_back(cpu);
            }
        }
    }
    return processors;
}

struct PoolSizes {
    unsigned usable = 0;
    unsigned pool = 0;       // a pool of at most 8
    unsigned pairAtLeast = 0; // a pool of 2 to 8
};

// The sizes the engines pick on a thread that may run on the first `count` of our processors only; the
// threads a pool starts inherit that mask.
PoolSizes poolSizesOnProcessors(const std::vector<int>& processors, std::size_t count)
{
    PoolSizes sizes;
    // A separate thread carries the narrowed mask, so the test thread keeps its full mask for the
    // later checks. If setting the mask fails, sizes stays all zero.
    std::thread([&] {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (std::size_t i = 0; i < count; ++i) {
            CPU_SET(processors[i], &mask);
        }
        if (::sched_setaffinity(0, sizeof mask, &mask) != 0) {
            return;
        }
        sizes = {EngineThreads::usableProcessors(), EngineThreads::poolSize(8), EngineThreads::poolSize(8, 2)};
    }).join();
    return sizes;
}

TEST(EngineThreads, PoolsFollowARestrictedAffinityMask)
{
    const std::vector<int> processors = allowedProcessors();
    ASSERT_FALSE(processors.empty());
    const unsigned whole = EngineThreads::usableProcessors();
    EXPECT_LE(whole, processors.size());
    for (std::size_t count : {std::size_t{1}, std::size_t{2}}) {
        if (count > processors.size()) {
            continue;
        }
        SCOPED_TRACE(count);
        const PoolSizes sizes = poolSizesOnProcessors(processors, count);
        ASSERT_NE(sizes.usable, 0u) << "the mask could not be set";
        // A cgroup quota may allow fewer still, never more.
        const auto expected = static_cast<unsigned>(std::min<std::size_t>(count, whole));
        EXPECT_EQ(sizes.usable, expected);
        EXPECT_EQ(sizes.pool, expected);
        // The second argument of poolSize is a floor, so even on one processor the pool has 2
        // threads.
        EXPECT_EQ(sizes.pairAtLeast, 2u);
    }
    EXPECT_EQ(EngineThreads::poolSize(1), 1u);
    // A request above the usable count is capped at that count.
    EXPECT_EQ(EngineThreads::poolSize(64), whole);
}

TEST(EngineThreads, CgroupQuotas)
{
    const struct Case {
        const char* cpuMax;
        std::optional<unsigned> processors;
    } unified[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2u},
        {"150000 100000", 2u}, // a part of a processor counts as one
        {"50000 100000\n", 1u},
        {"", std::nullopt},
        {"garbage", std::nullopt},
    };
    // A cpu.max text is a quota followed by a period. The processor count is quota divided by
    // period, rounded up, and max, empty or unparsable text means no limit.
    for (const auto& c : unified) {
        SCOPED_TRACE(c.cpuMax);
        EXPECT_EQ(EngineThreads::processorsOfCpuMax(c.cpuMax), c.processors);
    }
    // The older quota and period pair works the same way: -1 means unlimited, and 300,000 /
    // 100,000 gives 3.
    EXPECT_EQ(EngineThreads::processorsOfCfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(EngineThreads::processorsOfCfsQuota("300000\n", "100000\n"), 3u);
    EXPECT_EQ(EngineThreads::processorsOfCfsQuota("", "100000"), std::nullopt);
}

} // namespace
