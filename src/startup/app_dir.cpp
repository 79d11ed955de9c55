#include <startup/app_dir.h>

#include <fileio/data_files.h>
#include <fileio/data_folder.h>
#include <fileio/file_error.h>
#include <settings/settings.h>
#include <update/update_recovery.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <array>
#include <cstddef>

namespace qnd {

namespace {

constexpr std::size_t kDataFileCount = kUpdateDataFiles.size();

// The data files, the four the update stores; an installed program brings
// them along. The settings are not among them: they are the user's own from
// the first change on.
constexpr auto kSeededFiles = [] {
    std::array<const char*, kDataFileCount> names{};
    for (std::size_t i = 0; i < kDataFileCount; ++i)
        names[i] = kUpdateDataFiles[i].storedName;
    return names;
}();

// Any data file or the settings beside the executable make its folder a
// portable AppDir.
constexpr auto kPortableSigns = [] {
    std::array<const char*, kDataFileCount + 1> names{};
    for (std::size_t i = 0; i < kDataFileCount; ++i)
        names[i] = kSeededFiles[i];
    names[kDataFileCount] = kSettingsFileName;
    return names;
}();

} // namespace

std::string ExecutableDir()
{
    return QCoreApplication::applicationDirPath().toStdString() + "/";
}

AppDirSetup SetUpAppDir()
{
    // With no organisation name, AppDataLocation is <data home>/quendle.
    QCoreApplication::setApplicationName(QLatin1String(kApplicationName));
    const std::string exeDir = ExecutableDir();
    const std::string userDir =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    AppDirSetup setup{ChooseAppDir(exeDir, userDir, kPortableSigns), {}};
    // An update that a crash stopped is finished or cleared away before any
    // file is read or seeded, so the data files are one set.
    try {
        RecoverUnfinishedUpdate(setup.appDir);
    } catch (const FileError& error) {
        setup.error = QString::fromUtf8(error.what());
    }
    if (setup.appDir == exeDir)
        return setup;
    try {
        SeedDataFolder(setup.appDir, InstalledDataDir(exeDir), kSeededFiles);
    } catch (const FileError& error) {
        if (!setup.error.isEmpty())
            setup.error += QLatin1Char('\n');
        setup.error += QString::fromUtf8(error.what());
    }
    return setup;
}

} // namespace qnd
