#include "VexoKit/Vision/TextRecognition.h"

#include <algorithm>
#include <memory>

#include <omp.h>
#include <opencv2/imgproc.hpp>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "VexoKit/Vision/ImageMatrix.h"
#include "VexoKit/Vision/VexoVisionError.h"

namespace vexo::vision {

namespace {

// Tesseract hands each line to a team of OpenMP threads that spin while they wait. Callers already
// recognise in parallel, one engine per thread, and a team per call oversubscribes the processors: on a
// busy machine a page took 7 s instead of 0.07 s. Nested regions are switched off for this thread only
// (the setting belongs to the calling thread's OpenMP data environment) and restored afterwards.
class SingleThreadedTeams {
public:
    SingleThreadedTeams() : previous_(omp_get_max_active_levels()) { omp_set_max_active_levels(0); }
    ~SingleThreadedTeams() { omp_set_max_active_levels(previous_); }
    SingleThreadedTeams(const SingleThreadedTeams&) = delete;
    SingleThreadedTeams& operator=(const SingleThreadedTeams&) = delete;

private:
    int previous_;
};

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};

cv::Mat pageForLevel(const VexoVisionImage& image, RecognitionLevel level)
{
    cv::Mat grey = greyMatrix(image);
    const int longest = std::max(grey.cols, grey.rows);
    if (level == RecognitionLevel::fast && longest > fastLevelLongestSide) {
        const double scale = static_cast<double>(fastLevelLongestSide) / longest;
        const cv::Size size(std::max(1, static_cast<int>(grey.cols * scale + 0.5)),
                            std::max(1, static_cast<int>(grey.rows * scale + 0.5)));
        cv::Mat smaller;
        cv::resize(grey, smaller, size, 0, 0, cv::INTER_AREA);
        return smaller;
    }
    return grey;
}

std::string withoutLineBreak(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
}

} // namespace

VexoOCRResult recognizeOnce(const VexoVisionImage& image, const std::vector<TesseractLanguage>& languages,
                            RecognitionLevel level)
{
    requireWellFormed(image);
    TesseractEngineLease lease(languages);
    if (!image.hasPixels()) {
        return {};
    }
    const cv::Mat page = pageForLevel(image, level);
    tesseract::TessBaseAPI& engine = lease.engine();
    engine.SetImage(page.data, page.cols, page.rows, 1, static_cast<int>(page.step));
    const SingleThreadedTeams oneThread;
    if (engine.Recognize(nullptr) != 0) {
        throw VexoVisionError::engine(VexoVisionError::EngineCode::engineFailure,
                                      "The text-recognition engine could not read the image.");
    }
    VexoOCRResult result;
    const std::unique_ptr<tesseract::ResultIterator> line(engine.GetIterator());
    if (!line) {
        return result;
    }
    const double width = page.cols;
    const double height = page.rows;
    constexpr auto textLine = tesseract::RIL_TEXTLINE;
    do {
        if (line->Empty(textLine)) {
            continue;
        }
        const std::unique_ptr<char, TextDeleter> utf8(line->GetUTF8Text(textLine));
        std::string text = withoutLineBreak(utf8 ? utf8.get() : "");
        int left = 0, top = 0, right = 0, bottom = 0;
        if (isBlank(text) || !line->BoundingBox(textLine, &left, &top, &right, &bottom)) {
            continue;
        }
        // Tesseract measures from the top left in pixels; the lines' boxes are normalised with the origin at
        // the lower left.
        const VexoRect box{left / width, 1.0 - bottom / height, (right - left) / width, (bottom - top) / height};
        const float confidence = std::clamp(line->Confidence(textLine) / 100.0f, 0.0f, 1.0f);
        result.lines.push_back({std::move(text), box, confidence});
    } while (line->Next(textLine));
    return result;
}

} // namespace vexo::vision
