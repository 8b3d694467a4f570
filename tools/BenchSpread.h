// The spread of a benchmark's timed runs: the median and the 10th and 90th
// percentiles, interpolated between samples, so that a noisy machine shows
// as a wide band rather than as a wrong median.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kdtool {

struct Spread
{
    double median = 0;
    double p10 = 0;
    double p90 = 0;
};

inline Spread spreadOf(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) {
        const double position = q * double(samples.size() - 1);
        const size_t low = size_t(std::floor(position));
        const size_t high = std::min(low + 1, samples.size() - 1);
        return samples[low] + (samples[high] - samples[low]) * (position - double(low));
    };
    return {at(0.5), at(0.1), at(0.9)};
}

} // namespace kdtool
