#include <app/program_windows.h>

#include <utility>

namespace qnd {

ProgramWindows::ProgramWindows(std::string appDir)
    : mainWindow(std::move(appDir))
    , settingsDialog([this](const ConfigOptions& options) { mainWindow.applyOptions(options); },
                     mainWindow.reporter(), &mainWindow)
    , messageDialog(&mainWindow)
{
    mainWindow.setDialogs(&settingsDialog, &messageDialog);
}

} // namespace qnd
