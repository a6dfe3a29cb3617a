/*
 * Builds the two comparison forms that localization lookups rely on. canonicalKey turns UTF-8 text
 * into its NFC form through ICU. It hands back the input view whenever the text is ASCII, invalid
 * or already composed, so most lookups copy nothing. GraphemeText cuts a text into grapheme
 * clusters with a per-thread ICU character break iterator and stores a decomposed (NFD) key for
 * each cluster. matchesAt, hasPrefix, hasSuffix and find compare those keys cluster by cluster, so
 * composed and decomposed spellings of a character match while slice still returns the original
 * bytes.
 */
#include "VexoKit/Localization/CanonicalText.h"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/utext.h>

#include "VexoKit/Platform/Utf8.h"

namespace vexo::localization {

namespace {

// True for the empty text too. ASCII is unchanged by both NFC and NFD, which is why the callers
// skip ICU for it.
bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The byte sink appends, so out is cleared first. Returns false when no normalizer was obtained or
// ICU reports an error.
bool normalize(const icu::Normalizer2* normalizer, std::string_view text, std::string& out)
{
    if (normalizer == nullptr) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    out.clear();
    icu::StringByteSink<std::string> sink(&out);
    normalizer->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, nullptr,
                              status);
    return U_SUCCESS(status);
}

// Null when ICU cannot supply its normalization data; every caller then falls back to the text as
// it stands.
const icu::Normalizer2* nfc()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

const icu::Normalizer2* nfd()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

// Opening a break iterator loads rule data; one per thread keeps that off the lookup path.
icu::BreakIterator* characterBreaks()
{
    // Built on the thread's first call. If creation fails, the pointer stays null for that thread
    // and callers treat null as having no break data.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace

// Storage is written only when a real composition is needed. Every other path returns a view of
// the input: ASCII or invalid text, a missing normalizer, a text already in NFC, or a failed
// normalization.
std::string_view canonicalKey(std::string_view text, std::string& storage)
{
    if (isAscii(text) || !utf8::isValid(text)) {
        return text;
    }
    const icu::Normalizer2* normalizer = nfc();
    if (normalizer == nullptr) {
        return text;
    }
    UErrorCode status = U_ZERO_ERROR;
    // Quick check only; if it reports an error, the code goes on to normalize rather than trust
    // the answer.
    const bool composed
        = normalizer->isNormalizedUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
    if (U_SUCCESS(status) && composed) {
        return text;
    }
    // On failure the original bytes are returned, so lookups still work byte for byte.
    if (!normalize(normalizer, text, storage)) {
        return text;
    }
    return storage;
}

std::string canonicalKey(std::string_view text)
{
    std::string storage;
    const std::string_view key = canonicalKey(text, storage);
    // The data pointers tell which branch produced the view: a view of storage can be moved out,
    // while a view of text must be copied.
    return key.data() == storage.data() ? std::move(storage) : std::string(key);
}

// boundaries_ starts with 0, so cluster i spans boundaries_[i] up to boundaries_[i + 1].
GraphemeText::GraphemeText(std::string_view text) : text_(text)
{
    boundaries_.push_back(0);
    if (isAscii(text_)) {
        // ASCII characters are their own clusters, except that CR LF is one.
        for (std::size_t i = 0; i < text_.size(); ++i) {
            // For "a\r\nb" the boundaries come out as 0, 1, 3, 4: three clusters.
            if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') {
                ++i;
            }
            boundaries_.push_back(static_cast<std::uint32_t>(i + 1));
        }
        // ASCII needs no decomposition, so the keys are the text itself and share its boundaries.
        keys_ = text_;
        keyBoundaries_ = boundaries_;
        return;
    }

    icu::BreakIterator* breaks = characterBreaks();
    UErrorCode status = U_ZERO_ERROR;
    UText* utext = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
    if (breaks != nullptr && U_SUCCESS(status)) {
        breaks->setText(utext, status);
        if (U_SUCCESS(status)) {
            for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) {
                // Only offsets that grow strictly and stay inside the text are kept, so no cluster
                // is empty or runs past the end.
                if (at > static_cast<int32_t>(boundaries_.back()) && static_cast<std::size_t>(at) <= text_.size()) {
                    boundaries_.push_back(static_cast<std::uint32_t>(at));
                }
            }
        }
        // The iterator keeps a shallow clone of utext; point it away before the text goes.
        UErrorCode resetStatus = U_ZERO_ERROR;
        UText* empty = utext_openUTF8(nullptr, "", 0, &resetStatus);
        breaks->setText(empty, resetStatus);
        utext_close(empty);
    }
    utext_close(utext);
    // If the iterator was missing or stopped early, the rest becomes one final cluster, so
    // boundaries_ always ends at text_.size().
    if (boundaries_.back() != text_.size()) {
        boundaries_.push_back(static_cast<std::uint32_t>(text_.size()));
    }

    // Each cluster is normalized on its own, which keeps keyBoundaries_ aligned one to one with
    // boundaries_.
    const icu::Normalizer2* decomposer = nfd();
    keyBoundaries_.push_back(0);
    std::string decomposed;
    for (std::size_t index = 0; index < size(); ++index) {
        const std::string_view cluster = slice(index, index + 1);
        // A one-byte cluster here is either ASCII inside a non-ASCII text or a stray byte. A lone
        // byte 0xC3 is keyed as 0xFF 0xC3, while 'a' stays 'a'; invalid clusters longer than one
        // byte are always prefixed.
        if (cluster.size() == 1 || !utf8::isValid(cluster)) {
            // 0xFF never occurs in UTF-8, so broken bytes never equal a real character.
            if (cluster.size() != 1 || static_cast<unsigned char>(cluster[0]) >= 0x80) {
                keys_ += '\xFF';
            }
            keys_ += cluster;
        } else if (normalize(decomposer, cluster, decomposed)) {
            keys_ += decomposed;
        } else {
            keys_ += cluster;
        }
        keyBoundaries_.push_back(static_cast<std::uint32_t>(keys_.size()));
    }
}

// Expects from <= to <= size(); the indexes are not checked.
std::string_view GraphemeText::slice(std::size_t from, std::size_t to) const
{
    return std::string_view(text_).substr(boundaries_[from], boundaries_[to] - boundaries_[from]);
}

std::string_view GraphemeText::key(std::size_t index) const
{
    return std::string_view(keys_).substr(keyBoundaries_[index], keyBoundaries_[index + 1] - keyBoundaries_[index]);
}

// The caller ensures at + needle.size() <= size(). An empty needle matches at any position.
bool GraphemeText::matchesAt(const GraphemeText& needle, std::size_t at) const
{
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (key(at + i) != needle.key(i)) {
            return false;
        }
    }
    return true;
}

bool GraphemeText::hasPrefix(const GraphemeText& prefix) const
{
    return prefix.size() <= size() && matchesAt(prefix, 0);
}

bool GraphemeText::hasSuffix(const GraphemeText& suffix) const
{
    return suffix.size() <= size() && matchesAt(suffix, size() - suffix.size());
}

// Example: with size 5, a needle of 2, from 0 and to 5, the starts tried are 0 through 3. If from
// > to, the result is nothing. An empty needle is found at from whenever from <= to.
std::optional<std::size_t> GraphemeText::find(const GraphemeText& needle, std::size_t from, std::size_t to) const
{
    to = std::min(to, size());
    for (std::size_t at = from; at <= to && needle.size() <= to - at; ++at) {
        if (matchesAt(needle, at)) {
            return at;
        }
    }
    return std::nullopt;
}

} // namespace vexo::localization
