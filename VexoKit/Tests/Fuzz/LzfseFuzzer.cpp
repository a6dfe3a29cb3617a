// libFuzzer target: any input must decode or throw DecodeError, never crash, hang or over-allocate.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "VexoKit/Localization/LzfseDecoder.h"

namespace {

// Small enough that a hostile size claim cannot trip the fuzzer's memory limit.
constexpr std::size_t kFuzzOutputCap = 16u << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const std::string decoded =
            VexoLzfse::decode(std::string_view(reinterpret_cast<const char*>(data), size), kFuzzOutputCap);
        if (decoded.size() > kFuzzOutputCap) {
            __builtin_trap();
        }
    } catch (const VexoLzfse::DecodeError&) {
    }
    return 0;
}
