#pragma once
// The words of the update's progress window. Plain C++, so that they are
// checked without a window.
#include <cstdint>
#include <string>

namespace qnd {

// What the progress dialog says while file fileNumber (0: the version file,
// 1 to 4: the data files) arrives: which file, and the bytes received of the
// announced total (negative: none announced). Shift-JIS, two lines.
std::string ProgressText(int fileNumber, std::int64_t received, std::int64_t total);

} // namespace qnd
