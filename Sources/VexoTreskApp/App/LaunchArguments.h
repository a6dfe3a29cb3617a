// The documents and URLs on a launch's command line, as the running instance gets them: URLs as given,
// paths made absolute against the launch's own working folder and written as file URLs. Options of the
// toolkit ("-platform xcb", "--style=Fusion") are not documents; "--" ends them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexo::app {

namespace LaunchArguments {

// `arguments` without the program's name.
std::vector<std::string> documentURLs(const std::vector<std::string>& arguments, const std::string& workingFolder);

// Whether the text starts with a URL scheme and a colon ("vexotresk:", "file:").
bool hasScheme(const std::string& text);

// "file://" and the absolute path, percent-encoded except for "/".
std::string fileURL(const std::string& absolutePath);

// The local path of a "file:" URL (an empty host or "localhost"), percent-decoded; nothing for any other URL
// or one that does not decode.
std::optional<std::string> localPath(const std::string& url);

} // namespace LaunchArguments

} // namespace vexo::app
