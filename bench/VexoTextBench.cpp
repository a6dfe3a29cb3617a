// Cost of one label lookup, the call every view makes for every label on every redraw.
// The packs live in a private temporary folder; the user's own folders are never read.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "VexoKit/Localization/VexoLocalizationStore.h"
#include "VexoKit/Localization/VexoText.h"

namespace {

// A German pack of 2000 texts and 50 templates in a temporary data folder, loaded once and removed at exit.
class PackFolder {
public:
    PackFolder()
    {
        root_ = (std::filesystem::temp_directory_path() / "vexo-bench-XXXXXX").string();
        if (mkdtemp(root_.data()) == nullptr) {
            std::abort();
        }
        setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
        const std::string folder = root_ + "/data/Vexora/Localizations";
        std::filesystem::create_directories(folder);
        std::ofstream pack(folder + "/de.json");
        pack << R"({"strings": {)";
        for (int i = 0; i < 2000; ++i) {
            pack << (i ? "," : "") << "\"Label " << i << "\": \"Beschriftung " << i << "\"";
        }
        pack << R"(}, "templates": {)";
        for (int i = 0; i < 50; ++i) {
            pack << (i ? "," : "") << "\"Action" << i << " {0} to {1}\": \"{0} nach {1} (Aktion " << i << ")\"";
        }
        pack << R"(, "Copy {0} to {1}": "{0} nach {1} kopieren"}})";
        pack.close();
        VexoLocalizationStore::shared().setProgramFolders(
            VexoLocalizationStore::ProgramFolders{root_ + "/resources", root_ + "/development"});
        VexoLocalizationStore::shared().preloadIfNeeded(VexoLanguage::de);
    }
    ~PackFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::string root_;
};

void preparePacks()
{
    static PackFolder folder;
}

void lookup(benchmark::State& state, const char* en, VexoLanguage language)
{
    preparePacks();
    for (auto _ : state) {
        std::string text = vexoText(en, "Etiket", language);
        benchmark::DoNotOptimize(text.data());
    }
}

BENCHMARK_CAPTURE(lookup, english, "Label 1234", VexoLanguage::en)->ThreadRange(1, 8);
BENCHMARK_CAPTURE(lookup, germanPlain, "Label 1234", VexoLanguage::de)->ThreadRange(1, 8);
BENCHMARK_CAPTURE(lookup, germanMissing, "Not translated at all", VexoLanguage::de);
BENCHMARK_CAPTURE(lookup, germanTemplate, "Copy a.txt to Desktop", VexoLanguage::de)->ThreadRange(1, 8);
BENCHMARK_CAPTURE(lookup, germanTemplateAccented, "Copy caf\u00E9.txt to Bureau", VexoLanguage::de);

} // namespace
