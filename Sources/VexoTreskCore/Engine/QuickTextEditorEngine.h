// The quick editor's logic: loading small text files, saving them back, JSON formatting, server addresses.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"

// The document the quick editor shows.
struct LoadedQuickDocument {
    std::string url; // standardized path
    std::string text; // UTF-8
    std::string encodingName; // "UTF-8", "Windows-1254" or "ISO-8859-1"
    bool isJSON = false;

    const std::string& id() const { return url; }
    friend bool operator==(const LoadedQuickDocument&, const LoadedQuickDocument&) = default;
};

class QuickEditorError : public std::exception {
public:
    enum class Kind { fileTooLarge, invalidJSON, binaryFileUnsupported };

    static QuickEditorError fileTooLarge(std::int64_t size) { return QuickEditorError(Kind::fileTooLarge, size, {}); }
    static QuickEditorError invalidJSON(std::string message) { return QuickEditorError(Kind::invalidJSON, 0, std::move(message)); }
    static QuickEditorError binaryFileUnsupported() { return QuickEditorError(Kind::binaryFileUnsupported, 0, {}); }

    Kind kind() const { return kind_; }
    std::int64_t size() const { return size_; }
    const std::string& message() const { return message_; }

    std::string description(VexoLanguage language) const;
    std::string errorDescription() const; // in the current language
    const char* what() const noexcept override { return english_.c_str(); }

private:
    QuickEditorError(Kind kind, std::int64_t size, std::string message);
    Kind kind_;
    std::int64_t size_;
    std::string message_;
    std::string english_;
};

namespace QuickTextEditorEngine {

inline constexpr std::int64_t maxEditableBytes = 4194304;
inline constexpr std::size_t kNulSniffWindow = 8192;

// Reads a regular file (through a link, never a FIFO or device) of at most 4 MiB. Throws QuickEditorError
// or std::system_error.
LoadedQuickDocument load(const std::string& url);
// Writes the text back; through a link the link's target is written. A file the caller may not write is
// refused ("Permission denied"). The file keeps its owner, mode, extended attributes, ACL and hard links:
// replaced atomically where a new inode keeps them all, rewritten in place otherwise. A new file gets 0644.
// Throws FileOperationError ("UTF-8 encoding failed") or std::system_error.
void save(const std::string& text, const std::string& url);
// Pretty-printed with sorted keys and one final line feed; fragments are written back as they are.
// Throws QuickEditorError::invalidJSON.
std::string prettyFormatJSON(const std::string& text);
// What the user typed as a server URL ("smb://" when no scheme), or nothing when it is not one.
std::optional<std::string> normalizedServerURL(const std::string& text);

} // namespace QuickTextEditorEngine
