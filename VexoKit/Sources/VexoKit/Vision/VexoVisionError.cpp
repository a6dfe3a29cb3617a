#include "VexoKit/Vision/VexoVisionError.h"

// The description becomes what(), stored beside a domain and an integer code.
VexoVisionError::VexoVisionError(std::string domain, int code, const std::string& description)
    : std::runtime_error(description), domain_(std::move(domain)), code_(code)
{
}

VexoVisionError VexoVisionError::featurePrintUnavailable()
{
    return VexoVisionError(servicesDomain, 1, "Could not compute image feature print.");
}

VexoVisionError VexoVisionError::engine(EngineCode code, const std::string& description)
{
    // The enumerator's value becomes the integer code, so engineFailure reads as 3.
    return VexoVisionError(engineDomain, static_cast<int>(code), description);
}
