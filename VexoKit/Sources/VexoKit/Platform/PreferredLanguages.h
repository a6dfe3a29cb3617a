// The user's preferred interface languages as the session's locale variables name them.
#pragma once

#include <string>
#include <vector>

namespace vexo::locale {

// Language tags in order of preference, read at call time: the entries of LANGUAGE (a colon-separated
// list), then the locale in force for messages (the first non-empty of LC_ALL, LC_MESSAGES, LANG).
// Codeset and modifier are stripped ("de_DE.UTF-8@euro" gives "de-DE"), "_" becomes "-", and the
// C and POSIX locales are skipped. Empty when nothing usable is set.
std::vector<std::string> preferredLanguages();

// One locale name in the form above; empty for C, POSIX and an empty name.
std::string languageTagFromLocaleName(const std::string& name);

} // namespace vexo::locale
