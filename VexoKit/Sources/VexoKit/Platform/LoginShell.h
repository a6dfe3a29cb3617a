// The shell that runs a user's one-line commands: the login shell of the passwd entry when it can really
// run commands, else /bin/bash, else /bin/sh.
#pragma once

#include <functional>
#include <string>

struct passwd;

namespace vexo::loginshell {

// Whether a path names a regular file this process may execute.
using ExecutableTest = std::function<bool(const std::string& path)>;
bool isExecutableFile(const std::string& path);

// The entry's pw_shell when it is an absolute path to an executable that is not a "nologin" or "false"
// (which only refuse logins); else /bin/bash when executable; else /bin/sh. A null entry or shell counts as
// none.
std::string choose(const passwd* entry, const ExecutableTest& isExecutable = isExecutableFile);

// choose() for the entry of this process's real user.
std::string forCurrentUser();

} // namespace vexo::loginshell
