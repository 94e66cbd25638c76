#pragma once

#include <algorithm>
#include <vector>

// The middle of a set of timings: steadier than the mean on a machine that others share.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
