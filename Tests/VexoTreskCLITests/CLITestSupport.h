// Runs the built vexotresk-cli as a user would and collects what it says.
#pragma once

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "VexoKit/System/VexoProcessRunner.h"

namespace cli_test {

// Result of one run of the tool. status stays -1 unless the run reports an exit code.
struct CLIRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool at VEXOTRESK_CLI_PATH with the given arguments, optional working folder and
// environment changes.
inline CLIRun runCLI(const std::vector<std::string>& arguments, const std::optional<std::string>& workingDirectory = {},
                     const std::optional<VexoProcessRunner::EnvironmentChanges>& environment = {})
{
    const VexoProcessResult result
        = VexoProcessRunner::run(VEXOTRESK_CLI_PATH, arguments, workingDirectory, environment, true);
    return {result.exitCode, result.stdoutData, result.stderrData};
}

// Splits text on '\n'. A trailing newline adds no empty last element, and empty text gives no
// lines.
inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace cli_test
