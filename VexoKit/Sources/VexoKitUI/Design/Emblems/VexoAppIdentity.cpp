/*
 * Maps the identity enumeration to and from its raw and case-name strings, JSON, and free-form
 * application names. The kNames table is indexed by each identity's underlying number, so its rows
 * must follow the enumeration's declaration order. allCases, fromRawValue, rawValue and caseName
 * all rely on that order. Resolution takes the last non-empty dot-separated piece and reduces it
 * to a key of lower-cased letters, marks and digits. It then tries the aliases, then the exact raw
 * values. current feeds the bundle's info strings, then the process name, through that resolution.
 */
#include "VexoKitUI/Design/Emblems/VexoAppIdentity.h"

#include <array>
#include <cerrno>
#include <unistd.h>

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/locid.h>

namespace VexoAppIdentities {

namespace {

// One row per identity: the spelling in code, and the lower-case raw value used for JSON and
// matching.
struct Names {
    const char* caseName;
    const char* rawValue;
};

// Row i belongs to the identity whose value is i; a row out of place would give a case the wrong
// names.
constexpr std::array<Names, kCount> kNames = {{
    {"vexoArvel", "vexoarvel"},
    {"clemvar", "clemvar"},
    {"fabrel", "fabrel"},
    {"gostrin", "gostrin"},
    {"harvemt", "harvemt"},
    {"ilvaran", "ilvaran"},
    {"vexoJenna", "vexojenna"},
    {"vexoKorm", "vexokorm"},
    {"vexoLisk", "vexolisk"},
    {"vexoMurel", "vexomurel"},
    {"vexoNorrel", "vexonorrel"},
    {"vexoOstin", "vexoostin"},
    {"vexoPaveth", "vexopaveth"},
    {"vexoQuarm", "vexoquarm"},
    {"vexoRillo", "vexorillo"},
    {"vexoSemb", "vexosemb"},
    {"vexoTulvar", "vexotulvar"},
    {"vexoUrvin", "vexourvin"},
    {"vexoVelmo", "vexovelmo"},
    {"vexoWendel", "vexowendel"},
    {"vexoXarim", "vexoxarim"},
    {"vexoYelsh", "vexoyelsh"},
    {"vexoZaber", "vexozaber"},
    {"vexoAlbrin", "vexoalbrin"},
    {"vexoBastel", "vexobastel"},
    {"vexoCorvin", "vexocorvin"},
    {"vexoTresk", "vexotresk"},
    {"vexoDelmar", "vexodelmar"},
    {"vexoEskarn", "vexoeskarn"},
    {"vexoFirrel", "vexofirrel"},
    {"vexoGorrin", "vexogorrin"},
    {"vexoHelvin", "vexohelvin"},
    {"vexoIsmer", "vexoismer"},
    {"vexoJorvel", "vexojorvel"},
    {"vexoKandrel", "vexokandrel"},
    {"vexoLathem", "vexolathem"},
    {"vexoMonvel", "vexomonvel"},
    {"vexoNestrin", "vexonestrin"},
    {"vexoOrmel", "vexoormel"},
    {"vexoPellin", "vexopellin"},
    {"vexoQuistel", "vexoquistel"},
    {"vexoRandel", "vexorandel"},
    {"vexoSelvar", "vexoselvar"},
    {"vexoTorvin", "vexotorvin"},
    {"vexoUlmar", "vexoulmar"},
    {"vexoVarnel", "vexovarnel"},
    {"vexoWistrel", "vexowistrel"},
    {"vexoXorvel", "vexoxorvel"},
    {"vexoYarrin", "vexoyarrin"},
    {"vexoZelmin", "vexozelmin"},
    {"vexoAskerel", "vexoaskerel"},
    {"vexoBrivel", "vexobrivel"},
    {"vexoCarnith", "vexocarnith"},
    {"vexoDravel", "vexodravel"},
    {"vexoElvarin", "vexoelvarin"},
    {"vexoFolmer", "vexofolmer"},
    {"vexoGantrel", "vexogantrel"},
    {"vexoHarnel", "vexoharnel"},
    {"vexoIvrel", "vexoivrel"},
    {"vexoJestrin", "vexojestrin"},
    {"vexoKelvar", "vexokelvar"},
    {"vexoLormin", "vexolormin"},
    {"vexoMaskel", "vexomaskel"},
    {"vexoNivrel", "vexonivrel"},
    {"vexoOskarel", "vexooskarel"},
    {"vexoPrestel", "vexoprestel"},
    {"vexoQuenrel", "vexoquenrel"},
    {"vexoRostel", "vexorostel"},
    {"vexoSarvin", "vexosarvin"},
    {"vexoTessel", "vexotessel"},
    {"vexoUstrel", "vexoustrel"},
    {"vexoVandrel", "vexovandrel"},
    {"vexoWarvel", "vexowarvel"},
    {"vexoXentrel", "vexoxentrel"},
    {"vexoYostel", "vexoyostel"},
    {"vexoZarvin", "vexozarvin"},
    {"vexoAbbrel", "vexoabbrel"},
    {"vexoBostrel", "vexobostrel"},
    {"vexoCendrel", "vexocendrel"},
    {"vexoDorrin", "vexodorrin"},
    {"vexoEstrel", "vexoestrel"},
    {"vexoFenrel", "vexofenrel"},
}};

// A key already in the form keyOf produces, paired with the identity it stands for.
struct Alias {
    std::string_view key;
    VexoAppIdentity identity;
};

// Former product names; checked before the raw values.
constexpr Alias kAliases[] = {
    {"vexogalder", VexoAppIdentity::vexoGantrel},
    {"fabrelmont", VexoAppIdentity::fabrel},
    {"fabrelis", VexoAppIdentity::fabrel},
    {"clemvan", VexoAppIdentity::clemvar},
    {"vexomurn", VexoAppIdentity::vexoMurel},
};

// Walks back through the dots from the end. "a.b." gives "b", "vexotresk" gives itself, and a name
// of only dots, or an empty name, is returned whole.
std::string_view lastDotPiece(std::string_view name)
{
    std::size_t end = name.size();
    while (end > 0) {
        const std::size_t dot = name.rfind('.', end - 1);
        const std::size_t start = dot == std::string_view::npos ? 0 : dot + 1;
        // An empty piece comes from two dots in a row or a trailing dot; the search then moves
        // left past it.
        if (start < end) {
            return name.substr(start, end - start);
        }
        if (dot == std::string_view::npos) {
            break;
        }
        end = dot;
    }
    return name;
}

// Lower-cased in the root locale, so a Turkish process locale cannot turn "I" into a dotless "ı".
std::string keyOf(std::string_view text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
    // Steps by code point: a character outside the basic plane takes two UTF-16 units.
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 scalar = unicode.char32At(i);
        // Only letters, marks and numbers are kept; spaces, dots, hyphens and other punctuation
        // are dropped. So "Vexo Tresk" and "vexo-tresk" both give "vexotresk".
        if ((U_GET_GC_MASK(scalar) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            kept.append(scalar);
        }
        i += U16_LENGTH(scalar);
    }
    std::string key;
    kept.toUTF8String(key);
    return key;
}

} // namespace

const std::vector<VexoAppIdentity>& allCases()
{
    // Built once on first call. C++ makes the initialisation of a function-local static
    // thread-safe, and every later call returns the same vector.
    static const std::vector<VexoAppIdentity> cases = [] {
        std::vector<VexoAppIdentity> made;
        for (std::size_t i = 0; i < kCount; ++i) {
            made.push_back(static_cast<VexoAppIdentity>(i));
        }
        return made;
    }();
    return cases;
}

std::size_t index(VexoAppIdentity identity) { return static_cast<std::size_t>(identity); }

// at() throws std::out_of_range for a value cast from a number at or beyond kCount.
std::string rawValue(VexoAppIdentity identity) { return kNames.at(index(identity)).rawValue; }

std::string id(VexoAppIdentity identity) { return rawValue(identity); }

std::string caseName(VexoAppIdentity identity) { return kNames.at(index(identity)).caseName; }

std::optional<VexoAppIdentity> fromRawValue(std::string_view raw)
{
    // A linear search with exact comparison, so "VexoTresk" finds nothing here; resolve does the
    // lowering first.
    for (std::size_t i = 0; i < kCount; ++i) {
        if (raw == kNames[i].rawValue) {
            return static_cast<VexoAppIdentity>(i);
        }
    }
    return std::nullopt;
}

vexo::json::Value toJson(VexoAppIdentity identity) { return rawValue(identity); }

VexoAppIdentity fromJson(const vexo::json::Value& value)
{
    const std::string raw = vexo::json::asString(value, "identity");
    if (auto identity = fromRawValue(raw)) {
        return *identity;
    }
    // Because matching keeps letter case, a string such as "VexoTresk" fails here, with the value
    // quoted in the message.
    throw vexo::json::TypeError("identity: unknown value \"" + raw + "\"");
}

std::optional<VexoAppIdentity> resolve(std::string_view name)
{
    // For example, "suite.Vexo-Tresk" becomes "Vexo-Tresk" and then "vexotresk", which matches no
    // alias and resolves by raw value. "suite.fabrelis" hits an alias and gives fabrel.
    const std::string key = keyOf(lastDotPiece(name));
    // Aliases come first, so an alias key would win over a raw value with the same spelling.
    for (const auto& alias : kAliases) {
        if (key == alias.key) {
            return alias.identity;
        }
    }
    return fromRawValue(key);
}

std::string currentProcessName()
{
    char buffer[4096];
    // readlink writes no terminator, so the path is built from the returned length. A failure or
    // an empty result falls back to glibc's program_invocation_short_name.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) {
        return program_invocation_short_name;
    }
    const std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.find_last_of('/');
    // Keeps only the part after the last slash: "/usr/bin/vexotresk" gives "vexotresk".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<VexoAppIdentity> current(const vexo::Bundle& bundle, const std::string& processName)
{
    // Keys are tried in this order, and the first string value that resolves wins. A missing key
    // or a non-string value is skipped.
    for (const char* key : {"CFBundleIdentifier", "CFBundleDisplayName", "CFBundleName"}) {
        const auto* value = bundle.objectForInfoDictionaryKey(key);
        if (const auto* text = value ? std::get_if<std::string>(value) : nullptr) {
            if (auto identity = resolve(*text)) {
                return identity;
            }
        }
    }
    // Reached when no bundle string resolves; by default this is the executable's file name.
    return resolve(processName);
}

} // namespace VexoAppIdentities
