// The smallest program on the engine library: it links what every program of ours links and does one
// trivial engine call, so its run time is the start-up that the windowed application pays too (see
// bench/startup.sh).
#include <cstdio>

#include "VexoTreskCore/Engine/FastDirectoryEngine.h"

int main()
{
    const auto bytes = FastDirectoryEngine::parseSizeToken("1.5kb");
    std::printf("%lld\n", static_cast<long long>(bytes.value_or(-1)));
    return 0;
}
