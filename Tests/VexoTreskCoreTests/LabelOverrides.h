// Custom text overrides for the length of one test: they win in every language, so a label that goes
// through the text lookup shows them and one returned directly does not.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "TestSupport/TestDir.h"
#include "VexoKit/Localization/VexoLocalizationStore.h"
#include "VexoKit/Platform/Json.h"

class LabelOverrides {
public:
    explicit LabelOverrides(std::initializer_list<std::pair<std::string, std::string>> texts)
    {
        vexo::json::Value object = vexo::json::Value::object();
        for (const auto& [english, text] : texts) {
            object[english] = text;
        }
        VexoLocalizationStore::shared().loadJSONPack(dir_.makeFile("overrides.json", vexo::json::compact(object)));
    }
    ~LabelOverrides() { VexoLocalizationStore::shared().clearCustomPack(); }
    LabelOverrides(const LabelOverrides&) = delete;
    LabelOverrides& operator=(const LabelOverrides&) = delete;

private:
    vexo::test::TestDir dir_;
};
