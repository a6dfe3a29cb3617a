// The one error the image services throw: a domain, a code and an English description.
#pragma once

#include <stdexcept>
#include <string>

class VexoVisionError : public std::runtime_error {
public:
    // The services' own failure; code 1 is the only one.
    static constexpr const char* servicesDomain = "VexoVisionServices";
    // Failures of the recognition and registration engines under the services.
    static constexpr const char* engineDomain = "VexoVisionEngine";

    enum class EngineCode {
        invalidImage = 1,        // the sizes do not fit the pixels
        languageUnavailable = 2, // an identifier with no engine model, or a model that is not installed
        engineFailure = 3,       // the engine could not start or gave up
        incompatiblePrints = 4,  // two prints of different versions or lengths
    };

    VexoVisionError(std::string domain, int code, const std::string& description);

    static VexoVisionError featurePrintUnavailable();
    static VexoVisionError engine(EngineCode code, const std::string& description);

    const std::string& domain() const { return domain_; }
    int code() const { return code_; }
    std::string description() const { return what(); }

private:
    std::string domain_;
    int code_;
};
