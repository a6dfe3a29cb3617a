// How many threads an engine's pool may start: no more than the processors this process may run on, which
// are its CPU affinity mask, lowered by a cgroup CPU quota where one is set.
#pragma once

#include <optional>
#include <string_view>

namespace EngineThreads {

// The processors the calling thread may run on (its affinity mask, so a pool started from it inherits the
// same), at most the whole processors a cgroup quota allows; at least 1.
unsigned usableProcessors();

// usableProcessors() kept between `least` and `most`.
unsigned poolSize(unsigned most, unsigned least = 1);

// The whole processors a cgroup quota allows, rounded up: cgroup v2's "cpu.max" text ("max 100000" sets
// none), or v1's quota and period in microseconds (a quota below 0 sets none). Nothing when no limit is set
// or the text cannot be read.
std::optional<unsigned> processorsOfCpuMax(std::string_view cpuMax);
std::optional<unsigned> processorsOfCfsQuota(std::string_view quotaMicroseconds, std::string_view periodMicroseconds);

} // namespace EngineThreads
