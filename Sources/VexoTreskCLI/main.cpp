// vexotresk-cli: the command-line face of the engine library.
#include <cerrno>
#include <iostream>
#include <system_error>
#include <string>
#include <vector>

#include "VexoTreskCLIMain.h"
#include "VexoTreskCore/Engine/BatchRenameEngine.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    // A batch rename cut short by a crash is finished before anything is listed.
    BatchRenameEngine::finishInterruptedRenamesAtStart();
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = VexoTreskCLIMain::main(arguments, std::cout, std::cerr);
    std::cout.flush();
    // A report that did not reach its file (a full disk, a closed pipe) is a failure, as in coreutils.
    if (!std::cout) {
        const int error = errno;
        std::cerr << "Error: write error";
        if (error != 0) {
            std::cerr << ": " << std::generic_category().message(error);
        }
        std::cerr << '\n';
        return status == 0 ? 1 : status;
    }
    return status;
}
