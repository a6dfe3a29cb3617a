#include "VexoTreskCore/Engine/StandardCollation.h"

#include <cstring>
#include <memory>
#include <vector>

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

namespace StandardCollation {

namespace {

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// A collator is not shared between threads; each thread keeps its own for the locale last asked for.
UCollator* threadCollator(const std::string& current)
{
    thread_local std::unique_ptr<UCollator, CollatorCloser> collator;
    thread_local std::string locale;
    if (!collator || locale != current) {
        UErrorCode status = U_ZERO_ERROR;
        // ICU reads the C locale as en_US_POSIX, whose order is the ASCII table (every capital before every
        // small letter); a file list in that locale reads in the root order instead.
        const bool posix = current.starts_with("en_US_POSIX");
        collator.reset(ucol_open(posix ? "" : current.c_str(), &status));
        if (U_FAILURE(status) || !collator) {
            status = U_ZERO_ERROR;
            collator.reset(ucol_open("", &status));
        }
        UErrorCode ignored = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &ignored);
        ignored = U_ZERO_ERROR;
        ucol_setAttribute(collator.get(), UCOL_STRENGTH, UCOL_TERTIARY, &ignored);
        locale = current;
    }
    return collator.get();
}

// UTF-16 of a name; invalid bytes become U+FFFD, so every byte string has a key.
void toUtf16(std::string_view utf8, std::vector<UChar>& out)
{
    out.resize(utf8.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &length, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        length = 0;
    }
    out.resize(static_cast<std::size_t>(length));
}

} // namespace

std::string defaultLocale() { return uloc_getDefault(); }

std::size_t appendSortKey(std::string_view utf8, std::string& arena)
{
    return appendSortKey(utf8, arena, defaultLocale());
}

std::size_t appendSortKey(std::string_view utf8, std::string& arena, const std::string& locale)
{
    thread_local std::vector<UChar> utf16;
    toUtf16(utf8, utf16);
    UCollator* collator = threadCollator(locale);
    const std::size_t start = arena.size();
    std::size_t room = utf16.size() * 4 + 16;
    for (;;) {
        arena.resize(start + room);
        const int32_t needed = ucol_getSortKey(collator, utf16.data(), static_cast<int32_t>(utf16.size()),
                                               reinterpret_cast<uint8_t*>(arena.data() + start),
                                               static_cast<int32_t>(room));
        if (needed <= 0) {
            arena.resize(start);
            return 0;
        }
        if (static_cast<std::size_t>(needed) <= room) {
            // The key ends with a NUL byte that adds nothing to the order.
            arena.resize(start + static_cast<std::size_t>(needed) - 1);
            return static_cast<std::size_t>(needed) - 1;
        }
        room = static_cast<std::size_t>(needed);
    }
}

std::string sortKey(std::string_view utf8)
{
    std::string key;
    appendSortKey(utf8, key);
    return key;
}

int compare(std::string_view a, std::string_view b)
{
    const std::string keyA = sortKey(a);
    const std::string keyB = sortKey(b);
    const int order = keyA.compare(keyB);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace StandardCollation
