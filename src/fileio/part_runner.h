#pragma once
// How the plain libraries hand the parts of one piece of work to threads
// they do not own: the card data's worker pool reads, splits and folds a
// large card file this way.

#include <cstddef>
#include <functional>

namespace qnd {

// Runs part(k) for every k in [0, parts), perhaps at once on several threads,
// and returns when all are done.
using PartRunner =
    std::function<void(std::size_t parts, const std::function<void(std::size_t)>& part)>;

} // namespace qnd
