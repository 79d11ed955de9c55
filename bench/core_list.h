#pragma once
// Which cores a benchmark's figures were taken on.

#include <string>

namespace qnd::bench {

// The cores this process may run on, as taskset lists them ("0-7", "0,2-3").
std::string CoreList();

} // namespace qnd::bench
