// Named places between the steps of multi-step file operations, where a test can stop the process to
// reproduce exactly what a crash at that moment leaves behind. The programs install nothing, so passing
// one costs a single atomic load.
#pragma once

namespace vexo::faultpoints {

using Handler = void (*)(const char* name);

// Installs the handler called at every fault point (nullptr removes it); returns the one it replaces.
Handler install(Handler handler);

// Calls the installed handler, if any, with the point's name.
void reach(const char* name);

} // namespace vexo::faultpoints
