// The bridge from the model's observers to Qt signals: every change of the model, each pane's changes on
// that pane's own typed signals, and connections that end with their widget.
#include <QFile>
#include <QLineEdit>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "Support/AppTestModel.h"
#include "VexoTreskApp/Bindings/PaneSignals.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Pane/Search/PaneSearchBox.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"
#include "VexoTreskApp/Views/Window/MainTreskStudioView.h"

namespace {

using vexo::app::MainTreskStudioView;
using vexo::app::PaneSignals;
using vexo::app::TreskPaneView;
using vexo::app::TreskModelSignals;
using vexo::app::test::AppTestModel;
using vexo::viewmodel::RowChange;
using vexo::viewmodel::StudioProperty;

// Tests that TreskModelSignals turns the model's observer calls into Qt signals. Studio property
// changes arrive once each on studioChanged, each pane's changes reach only that pane's
// PaneSignals, the active-pane signals fire only for the focused pane, and deleting the receiver
// or the bridge stops delivery. PaneSpies attaches a QSignalSpy to every signal of every pane
// found through the meta-object, so a test can ask which pane heard what and how often. Tests that
// load folders wait with panesAtRest before spying, so the startup listings' signals are not
// counted.
TEST(TreskModelSignals, ModelChangesAreReEmittedOnce)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    std::vector<StudioProperty> heard;
    QObject context;
    // The context object ties the lambda's connection to this scope; it is destroyed before heard,
    // so the lambda never outlives what it writes to.
    QObject::connect(&modelSignals, &TreskModelSignals::studioChanged, &context,
                     [&](StudioProperty property) { heard.push_back(property); });
    // Negating the current value guarantees a change whatever the fixture starts with.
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
    // The pane's PaneSignals can be spied on through a member-function pointer; isValid confirms
    // the signal was found.
    QSignalSpy editing(&modelSignals.pane(3), &PaneSignals::pathEditingChanged);
    ASSERT_TRUE(studio.isValid());
    ASSERT_TRUE(editing.isValid());
    fixture.model().showSettingsSheet = true;
    fixture.model().pane(3).setEditingPath(true);
    ASSERT_EQ(studio.count(), 1);
    // The property is the first signal argument, held in a QVariant, so it is read back with
    // value<StudioProperty>.
    EXPECT_EQ(studio.at(0).at(0).value<StudioProperty>(), StudioProperty::showSettingsSheet);
    EXPECT_EQ(editing.count(), 1);
}

// Spies on every signal of every pane, to tell which pane heard what.
class PaneSpies {
public:
    // Spies exist only from construction on, so build this after setup has settled and only later
    // emissions are counted.
    explicit PaneSpies(const TreskModelSignals& modelSignals)
    {
        for (int index = 0; index < modelSignals.paneCount(); ++index) {
            const PaneSignals& pane = modelSignals.pane(index);
            const QMetaObject& meta = PaneSignals::staticMetaObject;
            // Starting at methodOffset skips the methods inherited from QObject, such as
            // destroyed, so only PaneSignals' own signals are spied on.
            for (int method = meta.methodOffset(); method < meta.methodCount(); ++method) {
                if (meta.method(method).methodType() == QMetaMethod::Signal) {
                    spies_.push_back({index, meta.method(method).name().toStdString(),
                                      std::make_unique<QSignalSpy>(&pane, meta.method(method))});
                }
            }
        }
    }

    // The signals heard, with how often, as "pane:signal".
    std::map<std::string, int> heard() const
    {
        std::map<std::string, int> heard;
        for (const Spy& spy : spies_) {
            // Signals that never fired are left out, so a missing key means that signal was
            // silent.
            if (spy.spy->count() > 0) {
                heard[std::to_string(spy.pane) + ":" + spy.name] = static_cast<int>(spy.spy->count());
            }
        }
        return heard;
    }

    // Indexes of panes with at least one emitted signal; {2} means pane 2 alone was heard.
    std::set<int> panesHeard() const
    {
        std::set<int> panes;
        for (const Spy& spy : spies_) {
            if (spy.spy->count() > 0) {
                panes.insert(spy.pane);
            }
        }
        return panes;
    }

private:
    // Holds its QSignalSpy through unique_ptr because spies cannot be copied, which lets the
    // vector grow.
    struct Spy {
        int pane;
        std::string name;
        std::unique_ptr<QSignalSpy> spy;
    };
    std::vector<Spy> spies_;
};

// Every pane has shown its first listing (which starts on a later turn of the event loop, so "not loading"
// alone can come before it) and none is loading or searching.
bool panesAtRest(AppTestModel& fixture)
{
    for (const auto& pane : fixture.model().panes()) {
        // tableRevision 0 means no listing has been shown yet, which rules out the early "not
        // loading" state.
        if (pane->tableRevision() == 0 || pane->isLoading() || pane->isSearchingSubfolders()) {
            return false;
        }
    }
    return true;
}

// Creates each name as an empty file by opening it for writing; the QFile closes it when each
// iteration ends.
void fillFolder(const QTemporaryDir& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
}

TEST(TreskModelSignals, AChangeOfOnePaneReachesOnlyThatPanesSignals)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fillFolder(folder, {"a.txt", "b.txt"});
    // Waiting for the startup listings to finish keeps their signals out of the spies made next.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return panesAtRest(fixture); }));

    PaneSpies spies(modelSignals);
    std::vector<RowChange> rowChanges;
    QObject context;
    QObject::connect(&modelSignals.pane(2), &PaneSignals::rowsChanged, &context,
                     [&](const RowChange& change) { rowChanges.push_back(change); });

    // A pane the layout hides still reports.
    auto& pane = fixture.model().pane(2);
    pane.setEditingPath(true);
    pane.navigate(VirtualLocation::local(folder.path().toStdString()), true);
    // Navigation completes on later event-loop turns, so wait for both entries and an idle pane.
    ASSERT_TRUE(AppTestModel::waitFor([&] { return pane.visibleEntries().size() == 2 && !pane.isLoading(); }));
    pane.selectAll();

    // Editing, navigating, loading and selecting on pane 2 must leave every other pane's spies
    // silent.
    EXPECT_EQ(spies.panesHeard(), (std::set<int>{2}));
    const auto heard = spies.heard();
    for (const char* name : {"2:pathEditingChanged", "2:tabsChanged", "2:listingChanged", "2:visibleEntriesChanged",
                             "2:rowsChanged", "2:selectionChanged", "2:loadingChanged"}) {
        EXPECT_TRUE(heard.contains(name)) << name;
    }
    ASSERT_FALSE(rowChanges.empty());
    // The last rowsChanged argument equals the pane's lastRowChange, so the signal carries the
    // value the model kept.
    EXPECT_EQ(rowChanges.back(), pane.lastRowChange());
}

TEST(TreskModelSignals, OnlyTheActivePanesTabsAndSelectionReachTheActivePaneSignals)
{
    AppTestModel fixture;
    TreskModelSignals modelSignals(fixture.model());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fillFolder(folder, {"a.txt", "b.txt"});
    auto& pane = fixture.model().pane(1);
    pane.navigate(VirtualLocation::local(folder.path().toStdString()), true);
    ASSERT_TRUE(AppTestModel::waitFor([&] { return panesAtRest(fixture) && pane.visibleEntries().size() == 2; }));
    QSignalSpy tabs(&modelSignals, &TreskModelSignals::activePaneTabsChanged);
    QSignalSpy selection(&modelSignals, &TreskModelSignals::activePaneSelectionChanged);
    // With pane 0 focused, sort and selection changes on pane 1 must not reach the active-pane
    // signals.
    fixture.model().focusPane(0);
    pane.updateSort(SortField::size, false);
    pane.selectAll();
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(selection.count(), 0);
    fixture.model().focusPane(1);
    // Focusing pane 1 may itself emit on the active-pane signals, so the spies are cleared before
    // the changes under test.
    tabs.clear();
    selection.clear();
    pane.clearSelection();
    // A selection change reaches only the selection signal, and a sort change only the tabs
    // signal.
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(tabs.count(), 0);
    pane.updateSort(SortField::name, false);
    EXPECT_EQ(tabs.count(), 1);
}

// How many slots an emission of `method` on `sender` reaches.
int receiversOf(const QObject& sender, const QMetaMethod& method)
{
    // QObject::receivers is protected; a derived type can name it as a member pointer and apply it
    // to any QObject, which lets Peek read another object's count.
    struct Peek : QObject {
        static int count(const QObject& object, const QByteArray& signature)
        {
            return (object.*(&Peek::receivers))(signature.constData());
        }
    };
    // receivers expects the signature in SIGNAL() form, so the QSIGNAL_CODE prefix is put before
    // the method's normalized signature.
    return Peek::count(sender, QByteArray::number(QSIGNAL_CODE) + method.methodSignature());
}

// A keystroke in a pane's search field, in the whole window: each typed signal it touches is emitted once,
// on that pane only, and it reaches only what listens to that pane's changes.
TEST(TreskModelSignals, AKeystrokeInTheFilterReachesOnlyItsPanesListeners)
{
    AppTestModel fixture;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fillFolder(folder, {"apple.txt", "banana.txt", "cherry.txt"});
    TreskModelSignals modelSignals(fixture.model());
    MainTreskStudioView window(modelSignals);
    fixture.model().setLayoutMode(PaneLayoutMode::quad);
    auto& pane = fixture.model().pane(0);
    fixture.model().focusPane(0);
    pane.navigate(VirtualLocation::local(folder.path().toStdString()), true);
    window.resize(1400, 860);
    window.show();
    ASSERT_TRUE(AppTestModel::waitFor([&] { return panesAtRest(fixture) && pane.visibleEntries().size() == 3; }));
    // Pane views are named paneView plus their index; pane 0's view holds the search field typed
    // into below.
    auto* paneView = window.findChild<TreskPaneView*>(QStringLiteral("paneView0"));
    ASSERT_NE(paneView, nullptr);
    // Subfolders would go on searching after the keystroke; this folder's own matches come at once.
    pane.updateSearchSubfolders(false);
    ASSERT_TRUE(AppTestModel::waitFor([&] { return panesAtRest(fixture); }));

    std::vector<vexo::viewmodel::PaneProperty> notices;
    // Every notice the pane sends for the keystroke is recorded; their count scales the broadcast
    // total below.
    auto observer = pane.addObserver([&](vexo::viewmodel::PaneProperty property) { notices.push_back(property); });
    // Every slot connected to any pane's signals: what one notice reached when each went to every listener.
    const QMetaObject& meta = PaneSignals::staticMetaObject;
    // Keyed "pane:signal" like PaneSpies::heard, so each emitted signal can be matched with its
    // slot count.
    std::map<std::string, int> listeners;
    int everyPaneListener = 0;
    for (int index = 0; index < modelSignals.paneCount(); ++index) {
        for (int method = meta.methodOffset(); method < meta.methodCount(); ++method) {
            const QMetaMethod signal = meta.method(method);
            if (signal.methodType() == QMetaMethod::Signal) {
                const int count = receiversOf(modelSignals.pane(index), signal);
                listeners[std::to_string(index) + ":" + signal.name().toStdString()] = count;
                everyPaneListener += count;
            }
        }
    }
    // activePaneTabsChanged lives on the bridge rather than a pane, so its listeners are counted
    // separately.
    const int activePaneListeners
        = receiversOf(modelSignals, QMetaMethod::fromSignal(&TreskModelSignals::activePaneTabsChanged));
    PaneSpies spies(modelSignals);
    QSignalSpy activePaneTabs(&modelSignals, &TreskModelSignals::activePaneTabsChanged);

    QTest::keyClick(paneView->searchBox()->field(), Qt::Key_A);

    EXPECT_EQ(pane.activeTab().filterQuery, "a");
    EXPECT_EQ(spies.panesHeard(), (std::set<int>{0}));
    const auto heard = spies.heard();
    // No typed signal may fire more than once for one keystroke.
    for (const auto& [name, count] : heard) {
        EXPECT_EQ(count, 1) << name;
    }
    for (const char* name : {"0:tabsChanged", "0:visibleEntriesChanged"}) {
        EXPECT_TRUE(heard.contains(name)) << name;
    }
    EXPECT_EQ(activePaneTabs.count(), 1);

    // Each emitted signal reaches only its own slots: for example 1 tabsChanged with 3 slots plus
    // 1 visibleEntriesChanged with 2 gives 5, plus the active-pane term.
    int reached = static_cast<int>(activePaneTabs.count()) * activePaneListeners;
    for (const auto& [name, count] : heard) {
        reached += count * listeners[name];
    }
    // The broadcast figure assumes each notice went to every pane listener and every active-pane
    // listener.
    const int broadcast = static_cast<int>(notices.size()) * (everyPaneListener + activePaneListeners);
    std::cout << "one keystroke: " << notices.size() << " notices of the pane; " << reached
              << " receivers reached; " << broadcast << " if each notice went to every pane listener\n";
    EXPECT_GT(reached, 0);
    // Routed delivery must reach under a quarter of the broadcast: with 4 notices and 50 listeners
    // the broadcast is 200, so reached must stay below 50.
    EXPECT_LT(reached * 4, broadcast);
}

TEST(TreskModelSignals, AConnectionEndsWithItsWidgetAndTheBridgeLeavesTheModel)
{
    AppTestModel fixture;
    int heard = 0;
    {
        // The bridge lives only in this block, so leaving it must detach it from the model.
        TreskModelSignals modelSignals(fixture.model());
        auto* widget = new QWidget;
        // The widget is the connection's context: deleting it breaks the connection, so the next
        // change is not heard.
        QObject::connect(&modelSignals, &TreskModelSignals::studioChanged, widget, [&](StudioProperty) { ++heard; });
        fixture.model().showSettingsSheet = true;
        EXPECT_EQ(heard, 1);
        delete widget;
        fixture.model().showSettingsSheet = false;
        EXPECT_EQ(heard, 1);
    }
    // The bridge is gone: the model has nobody to tell, and telling nobody is fine.
    fixture.model().showSettingsSheet = true;
    // A pane change too, since panes keep observers of their own that the bridge must also have
    // left.
    fixture.model().pane(0).setEditingPath(true);
    EXPECT_EQ(heard, 1);
}

} // namespace
