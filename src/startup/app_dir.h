#pragma once
// AppDir for this run: the executable's folder when it is a portable one,
// else the user's data folder for Quendle (~/.local/share/quendle/), made
// ready at start-up from the installed data. Called once, after the
// application object exists and before anything is read.

#include <QString>

#include <string>

namespace qnd {

struct AppDirSetup {
    std::string appDir; // with a trailing separator
    QString error;      // the text of a copy that failed; empty when none did
};

// The application name, which names the user's data folder; SetUpAppDir
// gives it to the application.
inline constexpr const char* kApplicationName = "quendle";

AppDirSetup SetUpAppDir();

// The folder of the running executable with a trailing separator.
std::string ExecutableDir();

} // namespace qnd
