/*
 * Builds the main bundle once, on first call, from the compiled-in information values and the
 * resources folder. A key with no value is left out of the map rather than stored empty.
 */
#include "VexoKit/Platform/Bundle.h"

#include "VexoKit/Platform/BuildInfo.h"

namespace vexo {

const Bundle& Bundle::main()
{
    // A function-local static is initialised once, even when several threads make the first call
    // at the same time.
    static const Bundle bundle = [] {
        Bundle made;
        for (const char* key : {"CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion", "CFBundleName", "CFBundleDisplayName"}) {
            if (auto value = buildinfo::infoValue(key)) {
                made.info.emplace(key, *value);
            }
        }
        made.resourceDirectory = buildinfo::resourcesDirectory();
        return made;
    }();
    return bundle;
}

} // namespace vexo
