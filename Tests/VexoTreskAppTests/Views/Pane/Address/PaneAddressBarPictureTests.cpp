// Pictures of the address row for a person and the goldens: the breadcrumb bar on a home folder, inside an
// archive, on a smart group and on This PC; the path editor; the completion list; both Git pills. Pixel
// probes where the colours are the row's own.
#include <QApplication>

#include <gtest/gtest.h>

#include "Views/Pane/PaneTestTree.h"
#include "Support/WindowTestSupport.h"
#include "TestSupport/EnvironmentOverride.h"
#include "VexoKitUI/Design/HuevaneTheme.h"
#include "VexoTreskApp/Helpers/TreskVisualStyle.h"
#include "VexoTreskApp/Views/Pane/Address/PaneAddressBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneBreadcrumbBar.h"
#include "VexoTreskApp/Views/Pane/Address/PaneGitPillButton.h"
#include "VexoTreskApp/Views/Pane/Address/PanePathEditor.h"
#include "VexoTreskApp/Views/Pane/Address/PathCompletionList.h"
#include "VexoTreskApp/Views/Pane/TreskPaneView.h"

namespace {

using vexo::app::PaneAddressBar;
using vexo::app::TreskPaneView;
using vexo::app::test::PaneTestTree;
using vexo::app::test::keepWindowPicture;
using vexo::app::test::matchesWindowGolden;
using vexo::app::test::renderWindowPart;

QImage addressPicture(QWidget& widget)
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    QCoreApplication::processEvents();
    return renderWindowPart(widget);
}

void keepAddressPicture(const QImage& image, const QString& name)
{
    keepWindowPicture(image, name);
    EXPECT_TRUE(matchesWindowGolden(image, name));
}

// One pane whose home folder is a fixed system folder, so the crumbs read the same on every machine.
struct AddressPictureFixture {
    PaneTestTree tree;
    ::vexo::test::EnvironmentOverride fixedHome{"HOME", "/usr/share"};
    TreskPaneView* view = nullptr;
    QWidget window;

    AddressPictureFixture()
    {
        tree.model->setLayoutMode(PaneLayoutMode::single);
        view = new TreskPaneView(*tree.modelSignals, 0, &window);
        view->setGeometry(0, 0, 760, 300);
        window.resize(760, 300);
        window.show();
    }
    PaneAddressBar& bar() const
    {
        return *static_cast<PaneAddressBar*>(view->findChild<QWidget*>(QStringLiteral("addressBar")));
    }
    QImage row() { return addressPicture(*view->addressSlot()); }
};

QColor pixelAt(const QImage& image, QPoint point) { return image.pixelColor(point); }

TEST(PaneAddressPictures, BreadcrumbBarOnEveryKindOfLocation)
{
    AddressPictureFixture fixture;
    auto& pane = fixture.tree.model->pane(0);
    pane.navigate(VirtualLocation::local("/usr/share"), true);
    keepAddressPicture(fixture.row(), QStringLiteral("address-bar-home"));

    const std::string archive = fixture.tree.dir.makeFile("alice/Downloads/pack.zip", "zip");
    pane.navigate(VirtualLocation::archive(archive, "docs/inner"), true);
    keepAddressPicture(fixture.row(), QStringLiteral("address-bar-archive"));

    pane.navigate(VirtualLocation::smartGroup(SmartGroupKind::largeFiles), true);
    keepAddressPicture(fixture.row(), QStringLiteral("address-bar-smart-group"));

    pane.navigate(VirtualLocation::thisPC(), true);
    const QImage thisPC = fixture.row();
    keepAddressPicture(thisPC, QStringLiteral("address-bar-this-pc"));
    // The disabled Up button's symbol is dimmed; the bar's ground is dark under its border.
    auto* crumbs = fixture.bar().breadcrumbBar();
    const QPoint inBar = crumbs->mapTo(fixture.view->addressSlot(), QPoint(crumbs->width() - 6, crumbs->height() / 2));
    const QColor ground = pixelAt(thisPC, inBar);
    EXPECT_LT(ground.lightness(), vexo::app::test::windowTestGround().lightness() + 2);
}

TEST(PaneAddressPictures, PathEditorAndCompletionList)
{
    AddressPictureFixture fixture;
    auto& pane = fixture.tree.model->pane(0);
    pane.navigate(VirtualLocation::local("/usr/share"), true);
    pane.setEditablePathText("~/Projects/notes");
    pane.setEditingPath(true);
    const QImage editor = fixture.row();
    keepAddressPicture(editor, QStringLiteral("address-bar-editor"));
    // The editor's border is the accent colour.
    auto* field = fixture.bar().pathEditor();
    const QPoint border = field->mapTo(fixture.view->addressSlot(), QPoint(field->width() / 2, 0));
    const QColor edge = pixelAt(editor, border);
    EXPECT_GT(edge.blue(), edge.red());

    vexo::app::PathCompletionList list;
    list.setSuggestions({"/home/alice/Documents", "/home/alice/Downloads", "/home/alicia/Desktop"}, "/home/alice");
    list.resize(760, list.sizeHint().height());
    list.show();
    const QImage suggestions = addressPicture(list);
    keepAddressPicture(suggestions, QStringLiteral("address-completion-list"));
    // The box's ground is the list's own dark blue.
    const QColor inside = pixelAt(suggestions, QPoint(vexo::app::PathCompletionList::kOuterInset + 3,
                                                      suggestions.height() / 2));
    EXPECT_NEAR(inside.blue(), 59, 6);
}

TEST(PaneAddressPictures, GitPillsCleanAndDirty)
{
    PaneTestTree tree;
    for (const auto& [name, dirty] : {std::pair{"address-git-pill-clean", 0}, std::pair{"address-git-pill-dirty", 3}}) {
        vexo::app::PaneGitPillButton pill;
        pill.setReport("main", dirty);
        pill.resize(pill.sizeHint());
        pill.show();
        keepAddressPicture(addressPicture(pill), QString::fromLatin1(name));
    }
}

} // namespace
