// Whole-file writes that readers never see half done: temporary file beside the target, fsync, rename.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::atomicfile {

// `displayOnly` skips both syncs: for records that are rewritten often and only shown, where a crash may lose
// the newest copy but readers must still never see a half-written one.
enum class Durability { synced, displayOnly };

// Writes `contents` to `path` atomically with the given permission bits. Throws std::system_error.
void write(const std::string& path, std::string_view contents, unsigned mode = 0644,
           Durability durability = Durability::synced);

// Reads a whole regular file; nothing when it cannot be opened or read, or when it exceeds maxBytes.
std::optional<std::string> read(const std::string& path, std::size_t maxBytes = 64u * 1024u * 1024u);

// Gives the file at `path` a second, unused name beside it, "<path>.corrupt-<UTC time>", so an unreadable
// file can be kept before something is saved over it. Its path, or nothing with the reason in `failure`.
std::optional<std::string> keepAside(const std::string& path, std::string& failure);

} // namespace vexo::atomicfile
