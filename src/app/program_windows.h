#pragma once
// The three windows of the program, made and wired together in one place:
// the main window first, then the settings dialog, whose OK hands its options
// to the main window's applyOptions, and the message dialog; the main window
// then opens both. main() and the tests build the program the same way.
#include <dialogs/message_dialog.h>
#include <dialogs/settings_dialog.h>
#include <main_window/main_window.h>

#include <string>

namespace qnd {

class ProgramWindows {
public:
    // The main window reads its settings and card files from appDir.
    explicit ProgramWindows(std::string appDir = ExecutableDir());
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // In the order they are made; the dialogs are children of the main
    // window and go before it.
    MainWindow mainWindow;
    SettingsDialog settingsDialog;
    MessageDialog messageDialog;
};

} // namespace qnd
