// vexotresk-cli: the command-line face of the engine library.
#include <iostream>
#include <string>
#include <vector>

#include "VexoTreskCLIMain.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const int status = VexoTreskCLIMain::main(arguments, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
