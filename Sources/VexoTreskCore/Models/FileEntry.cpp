/*
 * Builds FileEntry rows from a Members bundle, sharing repeated text and holding rarely set fields
 * apart. Both constructors turn the extension and kind into shared strings: fresh ones, or ones
 * interned in a TextPool so that rows from one pool point at one copy. They then call assign,
 * which works out whether the id differs from the URL and allocates the Rare block only when a
 * rare field or a distinct id is present. Copying deep-copies Rare but shares the text pointers.
 * Equality and the hash go through the getters, so an absent Rare reads like an empty one.
 */
#include "VexoTreskCore/Models/FileEntry.h"

#include <array>
#include <string_view>

#include "VexoTreskCore/Models/FileURL.h"

namespace {

// The identity rule's id when it differs from the URL, else nothing: most rows' id is their URL as it is,
// and a listing makes a million of them, so that case copies no text.
std::optional<std::string> identityApartFromURL(FileEntry::Members& m)
{
    // An explicit id equal to the URL is dropped, so id() falls back to url_ and no Rare is needed
    // for it.
    if (m.id) {
        return *m.id != m.url ? std::move(m.id) : std::nullopt;
    }
    if (m.isVirtualArchiveEntry) {
        // Every item of an archive shares the archive's URL, so the inner path tells them apart.
        std::string id = (m.archiveURL ? FileURL::path(*m.archiveURL) : std::string()) + "::"
            + (m.archiveInnerPath ? *m.archiveInnerPath : m.name);
        return id != m.url ? std::optional<std::string>(std::move(id)) : std::nullopt;
    }
    // The path of the URL is the URL without its trailing slashes.
    if (m.url.size() > 1 && m.url.back() == '/') {
        // Example: "/dir//" becomes "/dir", which is stored because it differs from the URL. A
        // lone "/" fails the size test and keeps the URL as its id.
        return FileURL::path(m.url);
    }
    return std::nullopt;
}

// ASCII folding is exact here: no non-ASCII letter lower-cases to a letter of these suffixes.
std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered) {
        // Only A–Z shift; every other byte, including the bytes of multi-byte characters, passes
        // through unchanged.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

void combine(std::size_t& seed, std::size_t value)
{
    // Mixes `value` into `seed` in an order-dependent way, so swapping two combine calls changes
    // the final hash.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void combineOptional(std::size_t& seed, const std::optional<T>& value)
{
    // The presence flag is mixed in first, so an absent optional and a present one feed different
    // inputs.
    combine(seed, value.has_value() ? 1 : 0);
    if (value) {
        combine(seed, std::hash<T>{}(*value));
    }
}

} // namespace

std::shared_ptr<const std::string> FileEntry::TextPool::intern(std::string_view text)
{
    if (const auto found = texts_.find(text); found != texts_.end()) {
        return found->second;
    }
    auto shared = std::make_shared<const std::string>(text);
    // The key views the string that the shared_ptr owns, so it stays valid for as long as the pool
    // holds that pointer. A view of the caller's text could dangle.
    texts_.emplace(std::string_view(*shared), shared);
    return shared;
}

FileEntry::FileEntry(Members members)
{
    // Without a pool, each row gets its own copies of the extension and kind.
    auto extension = std::make_shared<const std::string>(std::move(members.fileExtension));
    auto kind = std::make_shared<const std::string>(std::move(members.kindDescription));
    assign(std::move(members), std::move(extension), std::move(kind));
}

FileEntry::FileEntry(Members members, TextPool& pool)
{
    // Interning copies the texts out of members before members is moved into assign.
    auto extension = pool.intern(members.fileExtension);
    auto kind = pool.intern(members.kindDescription);
    assign(std::move(members), std::move(extension), std::move(kind));
}

void FileEntry::assign(Members&& m, std::shared_ptr<const std::string> fileExtension,
                       std::shared_ptr<const std::string> kindDescription)
{
    // Must run before url and name are moved out of m, because the identity rule reads both.
    std::optional<std::string> id = identityApartFromURL(m);
    url_ = std::move(m.url);
    name_ = std::move(m.name);
    fileExtension_ = std::move(fileExtension);
    kindDescription_ = std::move(kindDescription);
    sizeBytes_ = m.sizeBytes;
    calculatedFolderBytes_ = m.calculatedFolderBytes;
    modifiedAt_ = m.modifiedAt;
    createdAt_ = m.createdAt;
    posixPermissions_ = m.posixPermissions;
    gitStatus_ = m.gitStatus;
    isDirectory_ = m.isDirectory;
    isPackage_ = m.isPackage;
    isSymlink_ = m.isSymlink;
    isHidden_ = m.isHidden;
    hasQuarantine_ = m.hasQuarantine;
    isVirtualArchiveEntry_ = m.isVirtualArchiveEntry;
    // rare_ stays null when there is no distinct id, no link target, no tags and no archive or
    // snippet text.
    if (id || m.symlinkTarget || !m.finderTags.empty() || m.archiveURL || m.archiveInnerPath
        || m.contentMatchSnippet) {
        rare_ = std::make_unique<Rare>(Rare{
            .id = std::move(id),
            .symlinkTarget = std::move(m.symlinkTarget),
            .finderTags = std::move(m.finderTags),
            .archiveURL = std::move(m.archiveURL),
            .archiveInnerPath = std::move(m.archiveInnerPath),
            .contentMatchSnippet = std::move(m.contentMatchSnippet),
        });
    }
}

// Written out because the unique_ptr member has no copy. Rare is copied deeply, while the
// extension and kind pointers are shared with the source.
FileEntry::FileEntry(const FileEntry& other)
    : url_(other.url_),
      name_(other.name_),
      fileExtension_(other.fileExtension_),
      kindDescription_(other.kindDescription_),
      rare_(other.rare_ ? std::make_unique<Rare>(*other.rare_) : nullptr),
      sizeBytes_(other.sizeBytes_),
      calculatedFolderBytes_(other.calculatedFolderBytes_),
      modifiedAt_(other.modifiedAt_),
      createdAt_(other.createdAt_),
      posixPermissions_(other.posixPermissions_),
      gitStatus_(other.gitStatus_),
      isDirectory_(other.isDirectory_),
      isPackage_(other.isPackage_),
      isSymlink_(other.isSymlink_),
      isHidden_(other.isHidden_),
      hasQuarantine_(other.hasQuarantine_),
      isVirtualArchiveEntry_(other.isVirtualArchiveEntry_)
{
}

FileEntry& FileEntry::operator=(const FileEntry& other)
{
    if (this != &other) {
        // Copies first and then move-assigns, so *this is left untouched if the copy throws.
        FileEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

const FileEntry::Rare& FileEntry::rare() const
{
    // A single empty Rare stands in when rare_ is null, so the getters can always return
    // references.
    static const Rare none;
    return rare_ ? *rare_ : none;
}

const std::string& FileEntry::emptyText()
{
    // Likewise stands in for a null extension or kind pointer, as a moved-from row has.
    static const std::string empty;
    return empty;
}

bool operator==(const FileEntry& a, const FileEntry& b)
{
    // Texts are compared by value through the getters. Rows from different pools, or with and
    // without a Rare block, compare equal when their contents match.
    return a.id() == b.id() && a.url_ == b.url_ && a.name_ == b.name_ && a.fileExtension() == b.fileExtension()
        && a.isDirectory_ == b.isDirectory_ && a.isPackage_ == b.isPackage_ && a.isSymlink_ == b.isSymlink_
        && a.symlinkTarget() == b.symlinkTarget() && a.isHidden_ == b.isHidden_ && a.sizeBytes_ == b.sizeBytes_
        && a.calculatedFolderBytes_ == b.calculatedFolderBytes_ && a.modifiedAt_ == b.modifiedAt_
        && a.createdAt_ == b.createdAt_ && a.kindDescription() == b.kindDescription()
        && a.posixPermissions_ == b.posixPermissions_ && a.finderTags() == b.finderTags()
        && a.hasQuarantine_ == b.hasQuarantine_ && a.gitStatus_ == b.gitStatus_
        && a.isVirtualArchiveEntry_ == b.isVirtualArchiveEntry_ && a.archiveURL() == b.archiveURL()
        && a.archiveInnerPath() == b.archiveInnerPath() && a.contentMatchSnippet() == b.contentMatchSnippet();
}

std::int64_t FileEntry::effectiveSizeBytes() const
{
    if (isDirectory_) {
        // An unmeasured folder gives -1, so it sorts below every file, even a 0-byte one.
        return calculatedFolderBytes_.value_or(-1);
    }
    return sizeBytes_;
}

bool FileEntry::isBrowsableArchive() const
{
    if (isDirectory_) {
        return false;
    }
    // Lowered first, so "ZIP" matches. Only the whole extension is compared.
    const std::string extension = asciiLowercased(fileExtension());
    for (const std::string_view archive : {"zip", "tar", "tgz", "7z", "rar"}) {
        if (extension == archive) {
            return true;
        }
    }
    // Compound endings need the name because the extension holds only the last part ("gz"), which
    // is not listed. Example: "Data.TAR.GZ" lowers to "data.tar.gz" and matches.
    const std::string name = asciiLowercased(name_);
    for (const std::string_view suffix : {".tar.gz", ".tar.bz2", ".tar.xz"}) {
        if (name.ends_with(suffix)) {
            return true;
        }
    }
    return false;
}

std::string FileEntry::permissionOctalString() const
{
    // Example: mode 04755 masks to 0755 and gives "755"; the set-ID bit is dropped.
    const unsigned bits = posixPermissions_ & 0777u;
    return {static_cast<char>('0' + ((bits >> 6) & 7u)), static_cast<char>('0' + ((bits >> 3) & 7u)),
            static_cast<char>('0' + (bits & 7u))};
}

std::string FileEntry::permissionSymbolicString() const
{
    std::string text;
    text.reserve(10);
    // The link test comes first, so a link to a folder shows 'l'.
    text += isSymlink_ ? 'l' : (isDirectory_ ? 'd' : '-');
    for (const int shift : {6, 3, 0}) {
        // Example: mode 0754 gives "rwx" at shift 6, "r-x" at shift 3 and "r--" at shift 0.
        const unsigned triad = (posixPermissions_ >> shift) & 7u;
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
    // Mixes in every member that operator== compares, so equal rows hash equally.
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
    // An absent date mixes in a fixed 1 instead of a hashed time.
    combine(seed, e.modifiedAt() ? std::hash<double>{}(e.modifiedAt()->secondsSinceReferenceDate) : 1);
    combine(seed, e.createdAt() ? std::hash<double>{}(e.createdAt()->secondsSinceReferenceDate) : 1);
    combine(seed, text(e.kindDescription()));
    combine(seed, e.posixPermissions());
    // The tag count is mixed in before the tags themselves.
    combine(seed, e.finderTags().size());
    for (const auto& tag : e.finderTags()) {
        combine(seed, text(tag));
    }
    combine(seed, flag(e.hasQuarantine()));
    // The git status is hashed through its raw string value.
    combine(seed, text(rawValue(e.gitStatus())));
    combine(seed, flag(e.isVirtualArchiveEntry()));
    combineOptional(seed, e.archiveURL());
    combineOptional(seed, e.archiveInnerPath());
    combineOptional(seed, e.contentMatchSnippet());
    return seed;
}
