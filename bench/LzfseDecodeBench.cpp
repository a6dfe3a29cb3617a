// Decode throughput of the LZFSE reference vectors, counted in output bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "VexoKit/Localization/LzfseDecoder.h"

namespace {

std::string fixture(const std::string& name)
{
    const std::string path = std::string(VEXO_TEST_FIXTURES_DIR) + "/lzfse/" + name;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("missing fixture " + path);
    }
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void decodeFixture(benchmark::State& state, const char* name)
{
    const std::string compressed = fixture(name);
    // One untimed decode before the loop gives the output size, so throughput counts decoded bytes
    // rather than compressed input.
    const std::size_t outputSize = VexoLzfse::decode(compressed).size();
    for (auto _ : state) {
        std::string decoded = VexoLzfse::decode(compressed);
        // Passing the result to DoNotOptimize keeps the compiler from dropping the decode as
        // unused work.
        benchmark::DoNotOptimize(decoded.data());
    }
    // Bytes processed are iterations times the decoded size; for example, 100 iterations of a 1
    // MiB output report 100 MiB.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(outputSize));
    // Decoded size over compressed size, so 4 means the output is four times the input.
    state.counters["ratio"] = static_cast<double>(outputSize) / static_cast<double>(compressed.size());
}

BENCHMARK_CAPTURE(decodeFixture, large, "large.json.lzfse");
BENCHMARK_CAPTURE(decodeFixture, multiBlock, "multi-block.json.lzfse");
BENCHMARK_CAPTURE(decodeFixture, small, "small.json.lzfse");

} // namespace

BENCHMARK_MAIN();
