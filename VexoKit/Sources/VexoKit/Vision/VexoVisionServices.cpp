/*
 * Public entry points of the image services. Each one runs its work inside guarded, which turns
 * any standard exception from the engines into a VexoVisionError. Input images are checked inside
 * that wrapper, so a failed check surfaces as the kit's error too.
 */
#include "VexoKit/Vision/VexoVisionServices.h"

#include <exception>
#include <new>

#include <opencv2/core.hpp>

#include "VexoKit/Vision/ImageDescriptor.h"
#include "VexoKit/Vision/ImageMatrix.h"
#include "VexoKit/Vision/TextRecognition.h"
#include "VexoKit/Vision/TranslationRegistration.h"

namespace VexoVisionServices {

namespace {

// The engines throw their own types (cv::Exception, std::bad_alloc …); callers see only the kit's error.
template <typename Work>
auto guarded(Work&& work) -> decltype(work())
{
    // VexoVisionError derives from std::exception, so it is caught and rethrown before the general
    // case to keep its domain and code; bad_alloc likewise comes before it to get its own message.
    try {
        return work();
    } catch (const VexoVisionError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw VexoVisionError::engine(VexoVisionError::EngineCode::engineFailure,
                                      "Not enough memory to analyse the image.");
    } catch (const std::exception& error) {
        throw VexoVisionError::engine(VexoVisionError::EngineCode::engineFailure, error.what());
    }
}

} // namespace

VexoOCRResult recognizeText(const VexoVisionImage& image, const std::vector<std::string>& languages, bool accurate)
{
    return guarded([&] {
        using vexo::vision::RecognitionLevel;
        // Identifiers are mapped outside the retry, so a mapping failure reaches the caller at
        // once without a second attempt.
        const auto tesseractLanguages = vexo::vision::tesseractLanguages(languages);
        // There is one kind of processor to fall back to, so the retry is the fast level alone; only its
        // error reaches the caller.
        try {
            return vexo::vision::recognizeOnce(image, tesseractLanguages,
                                               accurate ? RecognitionLevel::accurate : RecognitionLevel::fast);
        } catch (const std::exception&) {
        }
        // Reached only after the first attempt threw. When accurate is false this repeats the same
        // fast level.
        return vexo::vision::recognizeOnce(image, tesseractLanguages, RecognitionLevel::fast);
    });
}

VexoFeaturePrint featurePrint(const VexoVisionImage& image)
{
    return guarded([&] {
        // The well-formedness check runs first; an image that passes it but has no pixels then
        // gets the services error, code 1.
        vexo::vision::requireWellFormed(image);
        if (!image.hasPixels()) {
            throw VexoVisionError::featurePrintUnavailable();
        }
        return vexo::vision::describeImage(image);
    });
}

VexoVector translationalOffset(const VexoVisionImage& from, const VexoVisionImage& to)
{
    return guarded([&] {
        vexo::vision::requireWellFormed(from);
        vexo::vision::requireWellFormed(to);
        return vexo::vision::registerTranslation(from, to);
    });
}

} // namespace VexoVisionServices
