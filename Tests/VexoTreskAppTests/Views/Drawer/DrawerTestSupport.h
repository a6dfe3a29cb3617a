// Helpers of the drawer's tests: a drawer over a real model on the manual executor and lanes, the model's
// language, and drags and drops sent to a widget as the window system would send them.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMimeData>

#include <memory>
#include <string>

#include "Support/StudioFixture.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/Bindings/TreskModelSignals.h"
#include "VexoTreskApp/Views/Drawer/TreskBottomDrawerView.h"

namespace vexo::app::test {

inline void setDrawerLanguage(vexo::viewmodel::TreskStudioViewModel& model, VexoLanguage language)
{
    model.settings.modify([language](TreskSettings& settings) { settings.language = language; });
}

// Pane 0 on home/work, the drawer built over the model.
struct DrawerFixture {
    vexo::viewmodel::test::StudioFixture studio;
    std::string work;
    std::unique_ptr<TreskModelSignals> modelSignals;
    std::unique_ptr<TreskBottomDrawerView> drawer;

    explicit DrawerFixture(const TreskPersistedState& state = vexo::viewmodel::test::StudioFixture::quietState())
    {
        work = studio.dir.makeFolder("home/work");
        studio.start(state);
        model().pane(0).navigate(VirtualLocation::local(work), true);
        studio.settle();
        modelSignals = std::make_unique<TreskModelSignals>(model());
        drawer = std::make_unique<TreskBottomDrawerView>(*modelSignals);
        drawer->resize(900, drawer->sizeHint().height());
    }
    ~DrawerFixture()
    {
        drawer.reset();
        modelSignals.reset();
    }

    vexo::viewmodel::TreskStudioViewModel& model() { return *studio.model; }
    void settle() { studio.settle(); }
    std::string at(const std::string& name) const { return work + "/" + name; }
};

// A drag that enters `target` at its centre carrying `mime`; whether the target took it, and the action.
inline bool sendDragEnter(QWidget& target, const QMimeData& mime)
{
    QDragEnterEvent enter(QPoint(target.width() / 2, target.height() / 2), Qt::CopyAction | Qt::MoveAction, &mime,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    return enter.isAccepted();
}

// The drop after it; whether the target took it, and with which action.
inline std::pair<bool, Qt::DropAction> sendDrop(QWidget& target, const QMimeData& mime)
{
    QDropEvent drop(QPointF(target.width() / 2.0, target.height() / 2.0), Qt::CopyAction | Qt::MoveAction, &mime,
                    Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(&target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

// Laid out at its size, then painted over the window's ground.
inline QImage renderDrawerPart(QWidget& widget)
{
    widget.show();
    QApplication::processEvents();
    if (QLayout* layout = widget.layout()) {
        layout->activate();
    }
    QApplication::processEvents();
    return renderWindowPart(widget);
}

} // namespace vexo::app::test
