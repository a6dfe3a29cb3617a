#include "VexoKit/Vision/TesseractEngines.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include <fmt/format.h>
#include <tesseract/baseapi.h>

#include "VexoKit/Vision/VexoVisionError.h"

namespace vexo::vision {

namespace {

// Language subtags (ISO 639-1, and a few three-letter ones) and the Tesseract model that reads them.
struct LanguageCode {
    std::string_view subtag;
    std::string_view code;
};
constexpr LanguageCode languageCodes[] = {
    {"af", "afr"}, {"am", "amh"}, {"ar", "ara"}, {"ars", "ara"}, {"az", "aze"}, {"be", "bel"}, {"bg", "bul"},
    {"bn", "ben"}, {"bs", "bos"}, {"ca", "cat"}, {"cs", "ces"}, {"cy", "cym"}, {"da", "dan"}, {"de", "deu"},
    {"el", "ell"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "eus"}, {"fa", "fas"},
    {"fi", "fin"}, {"fil", "fil"}, {"fr", "fra"}, {"ga", "gle"}, {"gl", "glg"}, {"gu", "guj"}, {"he", "heb"},
    {"hi", "hin"}, {"hr", "hrv"}, {"hu", "hun"}, {"hy", "hye"}, {"id", "ind"}, {"is", "isl"}, {"it", "ita"},
    {"ja", "jpn"}, {"ka", "kat"}, {"kk", "kaz"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"}, {"lo", "lao"},
    {"lt", "lit"}, {"lv", "lav"}, {"mk", "mkd"}, {"ml", "mal"}, {"mr", "mar"}, {"ms", "msa"}, {"mt", "mlt"},
    {"my", "mya"}, {"nb", "nor"}, {"ne", "nep"}, {"nl", "nld"}, {"nn", "nor"}, {"no", "nor"}, {"pa", "pan"},
    {"pl", "pol"}, {"pt", "por"}, {"ro", "ron"}, {"ru", "rus"}, {"si", "sin"}, {"sk", "slk"}, {"sl", "slv"},
    {"sq", "sqi"}, {"sr", "srp"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"th", "tha"},
    {"tl", "tgl"}, {"tr", "tur"}, {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"vi", "vie"},
};

// Chinese: simplified unless the script or region says traditional.
constexpr std::string_view traditionalChineseMarks[] = {"hant", "tw", "hk", "mo"};

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

std::vector<std::string> subtags(std::string_view identifier)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= identifier.size()) {
        const std::size_t end = identifier.find_first_of("-_", start);
        const std::size_t stop = end == std::string_view::npos ? identifier.size() : end;
        parts.push_back(asciiLower(identifier.substr(start, stop - start)));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return parts;
}

bool isKnownCode(std::string_view code)
{
    if (code == "chi_sim" || code == "chi_tra") {
        return true;
    }
    return std::any_of(std::begin(languageCodes), std::end(languageCodes),
                       [&](const LanguageCode& entry) { return entry.code == code; });
}

// Subtags of one to eight letters or digits, as language identifiers are written.
bool isWellFormedSubtag(const std::string& subtag)
{
    return !subtag.empty() && subtag.size() <= 8 && std::all_of(subtag.begin(), subtag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

std::string codeFor(const std::string& identifier)
{
    // The engine's own names pass as they are.
    if (isKnownCode(identifier)) {
        return identifier;
    }
    const std::vector<std::string> parts = subtags(identifier);
    if (!std::all_of(parts.begin(), parts.end(), isWellFormedSubtag)) {
        return {};
    }
    const std::string& primary = parts.front();
    if (primary == "zh" || primary == "yue") {
        const bool traditional = std::any_of(parts.begin() + 1, parts.end(), [](const std::string& part) {
            return std::find(std::begin(traditionalChineseMarks), std::end(traditionalChineseMarks), part) !=
                   std::end(traditionalChineseMarks);
        });
        // Cantonese is written in traditional characters unless the identifier says otherwise.
        const bool simplified = std::find(parts.begin() + 1, parts.end(), "hans") != parts.end();
        if (primary == "yue") {
            return simplified ? "chi_sim" : "chi_tra";
        }
        return traditional ? "chi_tra" : "chi_sim";
    }
    for (const LanguageCode& entry : languageCodes) {
        if (entry.subtag == primary) {
            return std::string(entry.code);
        }
    }
    return {};
}

std::string joinedCodes(const std::vector<TesseractLanguage>& languages)
{
    std::string joined;
    for (const TesseractLanguage& language : languages) {
        if (!joined.empty()) {
            joined += '+';
        }
        joined += language.code;
    }
    return joined;
}

// Idle engines per language set and model folder. A few are kept per set: enough for the threads that
// recognise at once, without holding the models' memory for a burst that is over.
class EnginePool {
public:
    static constexpr std::size_t idleLimit = 4;

    std::unique_ptr<tesseract::TessBaseAPI> take(const std::string& key)
    {
        std::lock_guard lock(mutex_);
        auto found = idle_.find(key);
        if (found == idle_.end() || found->second.empty()) {
            return nullptr;
        }
        auto engine = std::move(found->second.back());
        found->second.pop_back();
        return engine;
    }

    void give(const std::string& key, std::unique_ptr<tesseract::TessBaseAPI> engine)
    {
        std::unique_lock lock(mutex_);
        auto& engines = idle_[key];
        if (engines.size() < idleLimit) {
            engines.push_back(std::move(engine));
            return;
        }
        lock.unlock();
        engine.reset(); // ends the engine outside the lock
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<std::unique_ptr<tesseract::TessBaseAPI>>> idle_;
};

// Never destroyed: Tesseract's own cache of dictionaries is a static made after this pool, so it would be
// gone at exit before the idle engines that still hold its dictionaries were ended.
EnginePool& pool()
{
    static EnginePool* const instance = new EnginePool;
    return *instance;
}

std::unique_ptr<tesseract::TessBaseAPI> startEngine(const std::vector<TesseractLanguage>& languages)
{
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // Tesseract's own messages (missing files, "Empty page!!") would land on the caller's standard error.
    const std::vector<std::string> names{"debug_file"};
    const std::vector<std::string> values{"/dev/null"};
    const std::string codes = joinedCodes(languages);
    // No data path: Tesseract looks where it was built to look, or in TESSDATA_PREFIX.
    const int status = engine->Init(nullptr, codes.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values,
                                    false);
    std::vector<std::string> loaded;
    if (status == 0) {
        engine->GetLoadedLanguagesAsVector(&loaded);
    }
    std::vector<std::string> missing;
    for (const TesseractLanguage& language : languages) {
        if (std::find(loaded.begin(), loaded.end(), language.code) == loaded.end()) {
            missing.push_back(fmt::format("“{}” ({})", language.identifier, language.code));
        }
    }
    if (!missing.empty()) {
        throw VexoVisionError::engine(VexoVisionError::EngineCode::languageUnavailable,
                                      fmt::format("No text-recognition model is installed for {}.",
                                                  fmt::join(missing, ", ")));
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    return engine;
}

} // namespace

std::vector<TesseractLanguage> tesseractLanguages(const std::vector<std::string>& identifiers)
{
    std::vector<TesseractLanguage> languages;
    for (const std::string& identifier : identifiers) {
        const std::string code = codeFor(identifier);
        if (code.empty()) {
            throw VexoVisionError::engine(VexoVisionError::EngineCode::languageUnavailable,
                                          fmt::format("No text-recognition model reads the language “{}”.",
                                                      identifier));
        }
        const bool seen = std::any_of(languages.begin(), languages.end(),
                                      [&](const TesseractLanguage& language) { return language.code == code; });
        if (!seen) {
            languages.push_back({identifier, code});
        }
    }
    if (languages.empty()) {
        languages.push_back({"en", "eng"});
    }
    return languages;
}

TesseractEngineLease::TesseractEngineLease(const std::vector<TesseractLanguage>& languages)
{
    const char* dataFolder = std::getenv("TESSDATA_PREFIX");
    key_ = joinedCodes(languages) + '\n' + (dataFolder ? dataFolder : "");
    engine_ = pool().take(key_);
    if (!engine_) {
        engine_ = startEngine(languages);
    }
}

TesseractEngineLease::~TesseractEngineLease()
{
    // A lease left by an exception mid-recognition may hold a half-read page; Clear() drops it either way.
    engine_->Clear();
    pool().give(key_, std::move(engine_));
}

} // namespace vexo::vision
