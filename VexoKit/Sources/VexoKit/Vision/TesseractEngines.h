// Language identifiers in Tesseract's codes, and the process's pool of started Tesseract engines.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace vexo::vision {

struct TesseractLanguage {
    std::string identifier; // as the caller wrote it
    std::string code;       // Tesseract's model name, e.g. "eng"
};

// Each identifier once per model, in the caller's order; "eng" for an empty list. Throws the engine's
// languageUnavailable error for an identifier no model serves. Only codes from a fixed table come out, so
// no identifier can name a file of its own choosing.
std::vector<TesseractLanguage> tesseractLanguages(const std::vector<std::string>& identifiers);

// An engine started for one set of languages, lent to one caller at a time (an engine serves one thread)
// and handed back to the pool when the lease ends. Starting loads the models, which costs far more than a
// recognition of a page, so engines are kept for the next caller of the same set.
class TesseractEngineLease {
public:
    // Throws the engine's languageUnavailable error naming each language whose model is not installed,
    // or engineFailure when Tesseract cannot start.
    explicit TesseractEngineLease(const std::vector<TesseractLanguage>& languages);
    ~TesseractEngineLease();
    TesseractEngineLease(const TesseractEngineLease&) = delete;
    TesseractEngineLease& operator=(const TesseractEngineLease&) = delete;

    tesseract::TessBaseAPI& engine() { return *engine_; }

private:
    std::string key_;
    std::unique_ptr<tesseract::TessBaseAPI> engine_;
};

} // namespace vexo::vision
