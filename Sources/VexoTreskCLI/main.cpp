// vexotresk-cli: the command-line face of the engine library.
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kVersionLine = "vexotresk 1.0.7 (Vexora Suite)";

} // namespace

int main(int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "version";
    if (command == "version" || command == "--version" || command == "-v") {
        std::puts(kVersionLine);
        return 0;
    }
    std::fprintf(stderr, "vexotresk-cli: only the version command is available in this build\n");
    return 2;
}
