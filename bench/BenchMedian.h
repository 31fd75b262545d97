#pragma once

#include <algorithm>
#include <vector>

// The middle of the timed runs: one slow run on a busy machine doesn't move it.
inline double benchMedian(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
