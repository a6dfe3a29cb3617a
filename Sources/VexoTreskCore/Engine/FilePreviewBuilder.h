// The preview of one inspected item: which kind it gets, and the payload of that kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VexoTreskCore/Models/InspectionModels.h"

namespace FileInspectorEngine {

inline constexpr std::size_t kPreviewReadLimit = 16384;
inline constexpr std::size_t kBinarySniffWindow = 1024;
inline constexpr std::size_t kHexPreviewLength = 256;
inline constexpr std::size_t kTextPreviewGraphemes = 6000;
// Deeper JSON is shown as plain text rather than parsed and printed.
inline constexpr int kJsonPreviewMaxDepth = 512;

// `url` is standardized; `mimeType` is the item's type when one is known. A folder always gets a folder
// preview (0 items when it cannot be read); other items try, in order, image, PDF, media and content
// previews, and end with `unavailable`. Never fails.
FilePreviewKind buildPreview(const std::string& url, bool isDirectory, const std::optional<std::string>& mimeType);

// The text preview of bytes read from a file's start, or nothing when they are binary (a zero byte in the
// first 1024). With `asJson`, a parsable object or array is shown pretty-printed with sorted keys.
std::optional<FilePreviewKind::Text> textPreview(std::string_view bytes, bool asJson);

} // namespace FileInspectorEngine
