// Between the store's UTF-8 bytes and the UTF-16 text Qt lays out and searches: a malformed byte is one
// U+FFFD, so positions on both sides always match up.
#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

namespace QuickEditUtf16 {

QString decode(std::string_view bytes);
// The UTF-16 units that the first `byteOffset` bytes make.
qsizetype unitsBefore(std::string_view bytes, std::size_t byteOffset);
// The byte offset at which `units` UTF-16 units end (never inside a character).
std::size_t bytesBefore(std::string_view bytes, qsizetype units);

// Walks forward through a text, turning ever larger UTF-16 positions into byte offsets in one pass.
class ForwardMap {
public:
    explicit ForwardMap(std::string_view bytes) : bytes_(bytes) {}
    std::size_t byteOffset(qsizetype units);

private:
    std::string_view bytes_;
    std::size_t bytesAt_ = 0;
    qsizetype unitsAt_ = 0;
};

} // namespace QuickEditUtf16
