#include "VexoTreskCore/Models/FileEntry.h"

#include <array>
#include <string_view>

#include "VexoTreskCore/Models/FileURL.h"

namespace {

std::string derivedIdentity(const FileEntry::Members& m)
{
    if (m.isVirtualArchiveEntry) {
        // Every item of an archive shares the archive's URL, so the inner path tells them apart.
        return (m.archiveURL ? FileURL::path(*m.archiveURL) : std::string()) + "::"
            + (m.archiveInnerPath ? *m.archiveInnerPath : m.name);
    }
    return FileURL::path(m.url);
}

// ASCII folding is exact here: no non-ASCII letter lower-cases to a letter of these suffixes.
std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

void combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value)
{
    combine(seed, value.has_value() ? 1 : 0);
    if (value) {
        combine(seed, std::hash<T>{}(*value));
    }
}

} // namespace

FileEntry::FileEntry(Members members) : m_(std::move(members))
{
    id_ = m_.id ? std::move(*m_.id) : derivedIdentity(m_);
    m_.id.reset();
}

std::int64_t FileEntry::effectiveSizeBytes() const
{
    if (m_.isDirectory) {
        return m_.calculatedFolderBytes.value_or(-1);
    }
    return m_.sizeBytes;
}

bool FileEntry::isBrowsableArchive() const
{
    if (m_.isDirectory) {
        return false;
    }
    const std::string extension = asciiLowercased(m_.fileExtension);
    for (const std::string_view archive : {"zip", "tar", "tgz", "7z", "rar"}) {
        if (extension == archive) {
            return true;
        }
    }
    const std::string name = asciiLowercased(m_.name);
    for (const std::string_view suffix : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
        if (name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

std::string FileEntry::permissionOctalString() const
{
    const unsigned bits = m_.posixPermissions & 0777u;
    return {static_cast<char>('0' + ((bits >> 6) & 7u)), static_cast<char>('0' + ((bits >> 3) & 7u)),
            static_cast<char>('0' + (bits & 7u))};
}

std::string FileEntry::permissionSymbolicString() const
{
    std::string text;
    text.reserve(10);
    text += m_.isSymlink ? 'l' : (m_.isDirectory ? 'd' : '-');
    for (const int shift : {6, 3, 0}) {
        const unsigned triad = (m_.posixPermissions >> shift) & 7u;
        text += (triad & 4u) ? 'r' : '-';
        text += (triad & 2u) ? 'w' : '-';
        text += (triad & 1u) ? 'x' : '-';
    }
    return text;
}

std::size_t std::hash<FileEntry>::operator()(const FileEntry& e) const noexcept
{
    const std::hash<std::string> text;
    const std::hash<bool> flag;
    std::size_t seed = text(e.id());
    combine(seed, text(e.url()));
    combine(seed, text(e.name()));
    combine(seed, text(e.fileExtension()));
    combine(seed, flag(e.isDirectory()));
    combine(seed, flag(e.isPackage()));
    combine(seed, flag(e.isSymlink()));
    combineOptional(seed, e.symlinkTarget());
    combine(seed, flag(e.isHidden()));
    combine(seed, std::hash<std::int64_t>{}(e.sizeBytes()));
    combineOptional(seed, e.calculatedFolderBytes());
    combine(seed, e.modifiedAt() ? std::hash<double>{}(e.modifiedAt()->secondsSinceReferenceDate) : 1);
    combine(seed, e.createdAt() ? std::hash<double>{}(e.createdAt()->secondsSinceReferenceDate) : 1);
    combine(seed, text(e.kindDescription()));
    combine(seed, e.posixPermissions());
    combine(seed, e.finderTags().size());
    for (const auto& tag : e.finderTags()) {
        combine(seed, text(tag));
    }
    combine(seed, flag(e.hasQuarantine()));
    combine(seed, text(rawValue(e.gitStatus())));
    combine(seed, flag(e.isVirtualArchiveEntry()));
    combineOptional(seed, e.archiveURL());
    combineOptional(seed, e.archiveInnerPath());
    combineOptional(seed, e.contentMatchSnippet());
    return seed;
}
