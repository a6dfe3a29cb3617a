// File types by name (shared-mime-info through GIO): MIME type and its localized description.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexo::mime {

// The MIME type guessed from the file name alone; nothing when the name says nothing certain.
// Results are cached per extension, so a listing of many files costs one lookup per extension.
std::optional<std::string> typeForFileName(std::string_view name);
// The human-readable description of that type ("PNG image") in the session's language.
std::optional<std::string> descriptionForFileName(std::string_view name);
// The description of a MIME type.
std::optional<std::string> descriptionForType(const std::string& mimeType);

} // namespace vexo::mime
