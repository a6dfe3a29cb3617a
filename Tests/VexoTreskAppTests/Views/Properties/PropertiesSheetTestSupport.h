// A studio on the manual executor and lanes (the view model's own fixture) with the Qt clipboard as its
// pasteboard, a work folder under its home, and ways to read what the properties dialog and the pattern
// sheet show.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Support/StudioFixture.h"
#include "Support/WindowTestSupport.h"
#include "Support/ModelBridge.h"
#include "VexoTreskApp/Bindings/Ports/QtPasteboardPort.h"
#include "VexoTreskApp/Helpers/LocaleFormat.h"
#include "VexoTreskApp/Views/Properties/ExplorerPropertiesSheetView.h"
#include "VexoTreskApp/Views/Properties/PropertiesDialogParts.h"

namespace vexo::app::test {

struct PropertiesSheetFixture : ::testing::Test, vexo::viewmodel::test::StudioFixture {
    std::string work = dir.makeFolder("home/work");
    int closeCount = 0;

    PropertiesSheetFixture()
    {
        LocaleFormat::setLocale("en_US", "UTC");
        writeState(quietState());
        vexo::viewmodel::TreskModelPorts bundle = ports.bundle();
        bundle.pasteboard = std::make_shared<QtPasteboardPort>();
        model = std::make_unique<vexo::viewmodel::TreskStudioViewModel>(
            vexo::viewmodel::StudioRuntime{executor, lanes, bundle, nullptr});
        model->activePaneIndex = 0;
        model->pane(0).navigate(VirtualLocation::local(work), true);
        settle();
    }
    ~PropertiesSheetFixture() { LocaleFormat::setLocale({}); }
    TreskModelSignals& modelSignals() { return bridge(*model); }
    ModelBridge bridge;

    void setLanguage(VexoLanguage language)
    {
        model->settings.modify([language](TreskSettings& value) { value.language = language; });
    }
    std::string toast() const { return model->toastMessage->value_or("(no toast)"); }

    // Selects the item in the pane and lets the selection rest (which inspects it), then opens the dialog as
    // the menu does.
    void openPropertiesOf(const std::string& path, bool settleAfterOpening = true)
    {
        model->pane(0).reload();
        settle();
        model->pane(0).selectOnly(path);
        executor->advance(vexo::viewmodel::TreskStudioViewModel::kInspectionSettleDelay);
        settle();
        model->openPropertiesSheet();
        if (settleAfterOpening) {
            settle();
        }
    }

    std::unique_ptr<ExplorerPropertiesSheetView> makeSheet()
    {
        auto sheet = std::make_unique<ExplorerPropertiesSheetView>(modelSignals());
        QObject::connect(sheet.get(), &ExplorerPropertiesSheetView::closed, [this] {
            ++closeCount;
            model->showPropertiesSheet = false;
        });
        sheet->show();
        return sheet;
    }
};

// The label and value of every row of the page on show, top to bottom.
inline std::vector<std::pair<std::string, std::string>> pageRows(const ExplorerPropertiesSheetView& sheet)
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (!sheet.page()) {
        return rows;
    }
    for (QWidget* row : sheet.page()->findChildren<QWidget*>(QStringLiteral("propRow"))) {
        const auto* label = row->findChild<QLabel*>(QStringLiteral("propRowLabel"));
        const auto* value = row->findChild<PropertiesValueText*>(QStringLiteral("propRowValue"));
        rows.emplace_back(label->text().toStdString(), value->text().toStdString());
    }
    return rows;
}

inline std::vector<std::string> pageRowLabels(const ExplorerPropertiesSheetView& sheet)
{
    std::vector<std::string> labels;
    for (const auto& [label, value] : pageRows(sheet)) {
        labels.push_back(label);
    }
    return labels;
}

// The value of the row with `label`; empty when there is none.
inline std::string pageRowValue(const ExplorerPropertiesSheetView& sheet, const std::string& label)
{
    for (const auto& [rowLabel, value] : pageRows(sheet)) {
        if (rowLabel == label) {
            return value;
        }
    }
    return {};
}

template <typename Widget = QAbstractButton>
Widget* pageChild(const ExplorerPropertiesSheetView& sheet, const QString& name)
{
    return sheet.page() ? sheet.page()->findChild<Widget*>(name) : nullptr;
}

// The texts of the page's labels with `name`, top to bottom.
inline std::vector<std::string> pageTexts(const ExplorerPropertiesSheetView& sheet, const QString& name)
{
    std::vector<std::string> texts;
    if (sheet.page()) {
        for (const QLabel* label : sheet.page()->findChildren<QLabel*>(name)) {
            texts.push_back(label->text().toStdString());
        }
    }
    return texts;
}

} // namespace vexo::app::test
