// The bridge from the model's observers to Qt signals: every change of the model and of each pane, the
// pane's row changes and selection notices, and connections that end with their widget.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include "Support/AppTestModel.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"

namespace {

using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::PaneProperty;
using vexo::viewmodel::RowChange;
using vexo::viewmodel::StudioProperty;

TEST(TreskModelSignals, ModelChangesAreReEmittedOnce)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    std::vector<StudioProperty> heard;
    QObject context;
    QObject::connect(&modelSignals, &TreskModelSignals::studioChanged, &context,
                     [&](StudioProperty property) { heard.push_back(property); });
    fixture.model().showInspector = !*fixture.model().showInspector;
    fixture.model().showQuickJumpSheet = true;
    EXPECT_EQ(heard, (std::vector<StudioProperty>{StudioProperty::showInspector, StudioProperty::showQuickJumpSheet}));
    // An equal value is not a change.
    fixture.model().showQuickJumpSheet = true;
    EXPECT_EQ(heard.size(), 2u);
}

TEST(TreskModelSignals, ItsSignalsCanBeSpiedOn)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    QSignalSpy studio(&modelSignals, &TreskModelSignals::studioChanged);
    QSignalSpy pane(&modelSignals, &TreskModelSignals::paneChanged);
    QSignalSpy rows(&modelSignals, &TreskModelSignals::paneRowsChanged);
    ASSERT_TRUE(studio.isValid());
    ASSERT_TRUE(pane.isValid());
    ASSERT_TRUE(rows.isValid());
    fixture.model().showSettingsSheet = true;
    fixture.model().pane(3).setEditingPath(true);
    ASSERT_EQ(studio.count(), 1);
    EXPECT_EQ(studio.at(0).at(0).value<StudioProperty>(), StudioProperty::showSettingsSheet);
    ASSERT_EQ(pane.count(), 1);
    EXPECT_EQ(pane.at(0).at(0).toInt(), 3);
    EXPECT_EQ(pane.at(0).at(1).value<PaneProperty>(), PaneProperty::isEditingPath);
}

TEST(TreskModelSignals, PaneChangesCarryThePanesIndexWithItsRowsAndSelection)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    struct Heard {
        int pane;
        PaneProperty property;
    };
    std::vector<Heard> heard;
    std::vector<std::pair<int, RowChange>> rowChanges;
    std::vector<int> selections;
    QObject context;
    QObject::connect(&modelSignals, &TreskModelSignals::paneChanged, &context,
                     [&](int pane, PaneProperty property) { heard.push_back({pane, property}); });
    QObject::connect(&modelSignals, &TreskModelSignals::paneRowsChanged, &context,
                     [&](int pane, const RowChange& change) { rowChanges.emplace_back(pane, change); });
    QObject::connect(&modelSignals, &TreskModelSignals::paneSelectionChanged, &context,
                     [&](int pane) { selections.push_back(pane); });

    auto& pane = fixture.model().pane(2);
    pane.setEditingPath(true);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().pane, 2);
    EXPECT_EQ(heard.back().property, PaneProperty::isEditingPath);

    // A pane the layout hides still reports.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    pane.navigate(VirtualLocation::local(folder.path().toStdString()), true);
    ASSERT_TRUE(AppTestModel::waitFor([&] { return pane.visibleEntries().size() == 2; }));
    // The shown panes may still be listing their own folders, so their changes can come after this one.
    const auto lastOfPane = std::find_if(rowChanges.rbegin(), rowChanges.rend(),
                                         [](const auto& change) { return change.first == 2; });
    ASSERT_NE(lastOfPane, rowChanges.rend());
    EXPECT_EQ(lastOfPane->second, pane.lastRowChange());
    const auto rowsNotice = std::find_if(heard.begin(), heard.end(), [](const Heard& h) {
        return h.property == PaneProperty::rows;
    });
    EXPECT_NE(rowsNotice, heard.end());

    // Only this pane's notices: the panes the model shows may still be listing.
    selections.clear();
    pane.selectAll();
    pane.clearSelection();
    EXPECT_FALSE(selections.empty());
    for (int index : selections) {
        EXPECT_EQ(index, 2);
    }
}

TEST(TreskModelSignals, AConnectionEndsWithItsWidgetAndTheBridgeLeavesTheModel)
{
    AppTestModel fixture;
    int heard = 0;
    {
        TreskModelSignals modelSignals(fixture.model());
        auto* widget = new QWidget;
        QObject::connect(&modelSignals, &TreskModelSignals::studioChanged, widget, [&](StudioProperty) { ++heard; });
        fixture.model().showSettingsSheet = true;
        EXPECT_EQ(heard, 1);
        delete widget;
        fixture.model().showSettingsSheet = false;
        EXPECT_EQ(heard, 1);
    }
    // The bridge is gone: the model has nobody to tell, and telling nobody is fine.
    fixture.model().showSettingsSheet = true;
    fixture.model().pane(0).setEditingPath(true);
    EXPECT_EQ(heard, 1);
}

} // namespace
