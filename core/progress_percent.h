#pragma once
#include <cstddef>

namespace quillaby::core {

// ProgressPercent after item i of n (counted from 0): the whole part of 100 x ((i + 1) / n), the
// quotient taken first in double precision (three items give 33, 66, 100).
inline int progressPercent(size_t i, size_t n) {
    const double share = static_cast<double>(i + 1) / static_cast<double>(n);
    return static_cast<int>(100 * share);
}

}  // namespace quillaby::core
