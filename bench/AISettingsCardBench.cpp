// The AI settings card's model list on the GUI thread: building the rows from 2,000 catalog models and 200
// models of local servers, and one keystroke in the search field over those rows (filter, model reset and
// the repaint of the visible rows). Targets: under 5 ms and under 8 ms.
#include <QApplication>
#include <QImage>
#include <QListView>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "VexoKit/Cloud/VexoAIModelCatalogStore.h"
#include "VexoKitUI/UI/Internal/VexoAIAllModelsSection.h"
#include "VexoKitUI/UI/Internal/VexoAIUnifiedSettingsUIState.h"
#include "VexoKitUI/UI/Internal/VexoUnifiedCatalogBuilder.h"

namespace {

// Creates 2,000 specs that cycle through six vendors. Every fifth spec is local and carries
// localSpecs. For example, i = 10 gives vendor Mistral, id Mistral/model-10, deployment local,
// minRamGb 14 and ollamaTag model-10:latest. Prices repeat every 50 models.
VexoAIModelCatalogDocument largeCatalog()
{
    VexoAIModelCatalogDocument document;
    document.catalogVersion = "bench";
    const char* vendors[] = {"OpenAI", "Google", "Anthropic", "Meta", "Mistral", "Qwen"};
    for (int i = 0; i < 2000; ++i) {
        VexoAIModelSpec spec;
        const std::string vendor = vendors[i % 6];
        spec.id = vendor + "/model-" + std::to_string(i);
        spec.providerId = vendor;
        spec.apiModelId = "model-" + std::to_string(i);
        spec.displayName = vendor + " Model " + std::to_string(i);
        spec.vendor = vendor;
        spec.family = "family-" + std::to_string(i % 40);
        spec.deployment = i % 5 == 0 ? "local" : "cloud";
        spec.sortOrder = i % 17;
        spec.tags = {"tag" + std::to_string(i % 11), "chat"};
        spec.summary = {"Türkçe özet " + std::to_string(i), "A capable model for everyday work, number " + std::to_string(i)};
        spec.capabilities.vision = i % 3 == 0;
        spec.capabilities.reasoning = i % 4 == 0;
        spec.pricing = VexoAIModelPricing{};
        spec.pricing->currency = "USD";
        spec.pricing->inputPer1M = 0.1 * (i % 50);
        spec.pricing->outputPer1M = 0.4 * (i % 50);
        if (i % 5 == 0) {
            spec.localSpecs = VexoAILocalModelSpecs{};
            spec.localSpecs->minRamGb = 4 + i % 30;
            spec.localSpecs->ollamaTag = "model-" + std::to_string(i) + ":latest";
        }
        document.models.push_back(std::move(spec));
    }
    return document;
}

// Creates 200 discovered models: odd i belong to ollama, even i to lmstudio. Every fourth model
// links to catalog spec i*5. For i = 196 that is index 980, within the 2,000 specs. Because i is a
// multiple of 4, i*5 is a multiple of 20, so each linked spec is one of the local ones.
std::vector<VexoAIDiscoveredLocalModel> largeDiscovery(const VexoAIModelCatalogDocument& document)
{
    std::vector<VexoAIDiscoveredLocalModel> found;
    for (int i = 0; i < 200; ++i) {
        VexoAIDiscoveredLocalModel model;
        model.providerId = i % 2 ? "ollama" : "lmstudio";
        model.apiModelId = "local-" + std::to_string(i);
        model.id = model.providerId + "/" + model.apiModelId;
        model.displayName = model.apiModelId;
        // Sizes differ by i, so no two discovered models have the same size.
        model.sizeBytes = 1'000'000'000LL + i;
        if (i % 4 == 0) {
            model.catalogMatch = document.models[static_cast<std::size_t>(i * 5)];
        }
        found.push_back(std::move(model));
    }
    return found;
}

// Both inputs are built outside the loop, so only buildRows is timed. DoNotOptimize keeps the rows
// from being optimised away.
void BM_BuildRows(benchmark::State& state)
{
    const auto document = largeCatalog();
    const auto discovered = largeDiscovery(document);
    for (auto _ : state) {
        auto rows = VexoUnifiedCatalogBuilder::buildRows(document, discovered, VexoLanguage::en);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state)
{
    const auto document = largeCatalog();
    // The rows are built once. Each iteration reuses them, so the keystroke timing excludes the
    // row building.
    const auto rows = VexoUnifiedCatalogBuilder::buildRows(document, largeDiscovery(document), VexoLanguage::en);
    VexoAIUnifiedSettingsUIState uiState;
    VexoAIAllModelsSection section(QColor(56, 232, 255), &uiState);
    // The all-models list is switched on before the first sync, so the list has rows to filter and
    // paint.
    uiState.setShowAllModels(true);
    const VexoAIConfig config = VexoAIConfig::make(VexoAIProvider::openAI);
    // The first sync passes true, and each timed sync passes false.
    section.sync(rows, true, config, VexoLanguage::en);
    section.resize(520, 600);
    section.show();
    // processEvents lets show and the first layout finish before timing starts.
    QApplication::processEvents();
    // One offscreen canvas is reused by every iteration, so allocating an image is not part of the
    // timing.
    QImage canvas(520, 600, QImage::Format_ARGB32_Premultiplied);
    // Every step changes the filtered rows.
    const QString queries[] = {"model 1", "model 12", "model 123", "model 12", "qwen", "local-1", "model"};
    std::size_t step = 0;
    for (auto _ : state) {
        // What one keystroke costs: the state changes, the list filters and resets, and the visible rows paint.
        uiState.setSearchQuery(queries[step++ % std::size(queries)]);
        section.sync(rows, false, config, VexoLanguage::en);
        // doItemsLayout forces the list layout to happen now, inside the timed iteration, rather
        // than in a later event.
        section.list()->doItemsLayout();
        // Paints the viewport into the canvas, which stands in for the repaint of the visible
        // rows.
        section.list()->viewport()->render(&canvas);
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication exists. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication has already removed the arguments Qt recognises from argc and argv. benchmark
    // then parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
