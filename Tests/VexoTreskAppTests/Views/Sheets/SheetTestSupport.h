// Helpers of the sheets' tests: the model's language, a sheet laid out and painted, and the sheet a
// window's host shows.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLayout>

#include "Support/SettledPicture.h"
#include "Support/WindowTestSupport.h"
#include "VexoTreskApp/ViewModels/Studio/TreskStudioViewModel.h"
#include "VexoTreskApp/Views/Window/WindowSheetHost.h"

namespace vexo::app::test {

inline void setSheetLanguage(vexo::viewmodel::TreskStudioViewModel& model, VexoLanguage language)
{
    TreskSettings settings = model.settings.get();
    settings.language = language;
    model.settings = settings;
}

// Laid out as on screen, then painted.
inline QImage renderSheet(QWidget& sheet)
{
    sheet.show();
    return renderSettledWindowPart(sheet);
}

// The sheet view inside the host's dialog, if one shows.
template <typename Sheet>
Sheet* hostedSheet(const WindowSheetHost& host)
{
    QDialog* dialog = host.dialog();
    return dialog ? dialog->findChild<Sheet*>() : nullptr;
}

} // namespace vexo::app::test
