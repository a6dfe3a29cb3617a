// Presents the studio window's sheets: each follows a flag or an item of the model, in a window-modal dialog
// built anew at every showing, titled with its own title and centred over the window. One sheet shows at a
// time; a sheet asked for meanwhile waits, and shows once the current one has closed if it is still asked for.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

#include "VexoKit/Localization/VexoLanguage.h"
#include "VexoTreskApp/Views/Window/WindowSheetFactories.h"

namespace vexo::app {

class TreskModelSignals;

// The title of a sheet's own window, in the interface language.
std::string windowSheetTitle(WindowSheet sheet, VexoLanguage language);

class WindowSheetHost : public QObject {
public:
    // `anchor` is a widget of the studio window; the dialogs are modal to its window.
    WindowSheetHost(TreskModelSignals& modelSignals, QWidget* anchor,
                    const WindowSheetFactories& factories = WindowSheetFactories::standard(),
                    QObject* parent = nullptr);
    ~WindowSheetHost() override;

    // The sheet on screen, and its dialog.
    std::optional<WindowSheet> presentedSheet() const { return presented_; }
    QDialog* dialog() const { return dialog_; }

    // Whether the model asks for the sheet now.
    bool isRequested(WindowSheet sheet) const;
    // How far below the top of the window a sheet hangs.
    static constexpr int kTopInset = 28;

private:
    void refresh();
    void scheduleRefresh();
    void present(WindowSheet sheet);
    // Closes and deletes the dialog without touching the model.
    void dismissDialog();
    // The platform's dismissal (Escape, the close button): the driver is written back.
    void dialogFinished();
    void writeBack(WindowSheet sheet);
    // The identity of an item driver's item, to see a replaced item; empty for a flag.
    std::string itemIdentity(WindowSheet sheet) const;
    void placeDialog();
    // A closed sheet leaves the keys with the active pane's list, so the next key acts on files and not on
    // a text field that happened to hold the focus before.
    void returnFocusToActivePane();

    TreskModelSignals& modelSignals_;
    QPointer<QWidget> anchor_;
    WindowSheetFactories factories_;
    std::optional<WindowSheet> presented_;
    std::string presentedIdentity_;
    // The quick editor's document whose text went over to an editor: the model keeps only its name then.
    std::optional<std::string> quickEditHandedOver_;
    QPointer<QDialog> dialog_;
    // The sheet's view inside the dialog.
    QPointer<QWidget> view_;
    bool refreshQueued_ = false;
};

} // namespace vexo::app
