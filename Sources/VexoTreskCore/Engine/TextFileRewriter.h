// Writes new content over an existing regular file so that the file stays what it was: its owner, mode,
// extended attributes, ACL and other hard links. Atomic (a new inode renamed over the name) wherever that
// keeps all of them; in the same inode where it cannot.
#pragma once

#include <string>
#include <string_view>

namespace TextFileRewriter {

// How the content reached the disk.
enum class Strategy { replacedAtomically, rewrittenInPlace };

// `path` names a regular file, links already resolved. Refuses with std::system_error when the caller may
// not write the file itself (write permission on the folder is not enough), leaving it untouched.
Strategy rewrite(const std::string& path, std::string_view contents);

} // namespace TextFileRewriter
