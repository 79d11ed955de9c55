#pragma once
// Which folder is AppDir, and how an installed program's data reaches it.
//
// A portable folder (the executable's own folder holding data files or
// settings: a build, a try-out copy, an unpacked folder) is AppDir as it is.
// An installed program (<prefix>/bin/quendle) keeps its data in the user's
// own folder instead, because the program's folder is not the user's to
// write; that folder is filled at start-up from the data installed under
// <prefix>/share/quendle/, without ever replacing a file the user has.
//
// Folder texts here end with '/', as AppDir does.

#include <span>
#include <string>

namespace qnd {

// <prefix>/share/quendle/ for the executable folder <prefix>/bin/, found
// from the executable's own place so that a moved prefix still finds it.
std::string InstalledDataDir(const std::string& exeDir);

// True when exeDir holds at least one of the files named: the sign of a
// portable folder.
bool IsPortableFolder(const std::string& exeDir, std::span<const char* const> names);

// exeDir when it is a portable folder (or when there is no user folder),
// else userDir.
std::string ChooseAppDir(const std::string& exeDir, const std::string& userDir,
                         std::span<const char* const> names);

// Creates appDir when missing and copies each file named that is missing
// there from installedDir; a file already in appDir is left as it is, and a
// file installedDir lacks is skipped. A copy that fails throws FileError
// with the text "ファイル %s を作成できません" for the file in appDir; the files
// copied before it stay, the ones after it are not tried.
void SeedDataFolder(const std::string& appDir, const std::string& installedDir,
                    std::span<const char* const> names);

} // namespace qnd
