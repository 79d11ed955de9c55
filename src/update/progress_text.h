#pragma once
// The words of the update's progress window. Plain C++, so that they are
// checked without a window.
#include <cstdint>
#include <string>

#include <fileio/data_files.h>

namespace qnd {

// In the place of a file number: the store waits for another copy of the
// program to finish its own store or settings save.
inline constexpr int kWaitingForOtherCopy = static_cast<int>(kUpdateDataFiles.size()) + 1;

// What the progress dialog says while file fileNumber (0: the version file,
// 1 to 4: the data files) arrives: which file, and the bytes received of the
// announced total (negative: none announced); or, for kWaitingForOtherCopy,
// that it waits. Shift-JIS, two lines.
std::string ProgressText(int fileNumber, std::int64_t received, std::int64_t total);

} // namespace qnd
