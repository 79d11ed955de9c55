#pragma once
// The pictures as PNG files in a folder, and the comparison of fresh ones
// with those committed there.

#include "pictures.h"

#include <QString>

namespace qnd::artgen {

// Writes every picture into dir, made when missing; false (and a line on
// stderr) when a file cannot be written.
bool WriteAll(const Pictures& pictures, const QString& dir);

// True when every file in dir holds exactly the bytes the pictures encode
// to; names each file that does not on stderr.
bool CheckUpToDate(const Pictures& pictures, const QString& dir);

} // namespace qnd::artgen
