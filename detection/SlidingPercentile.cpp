#include "SlidingPercentile.h"

#include <algorithm>
#include <cmath>

SlidingPercentile::SlidingPercentile(std::size_t length, double percentile)
    : length(std::max<std::size_t>(length, 1)), percentile(percentile) {}

std::size_t SlidingPercentile::Rank(std::size_t count, double percentile) {
    // percentile * count is exact for whole percentiles, so a rank that
    // falls on a whole number is not pushed up by rounding.
    const double rank = std::ceil(percentile * double(count) / 100.0);
    return std::clamp<std::size_t>(std::size_t(std::max(rank, 1.0)), 1, std::max<std::size_t>(count, 1));
}

void SlidingPercentile::Push(double value) {
    if (order.size() == length) {
        const double oldest = order.front();
        order.pop_front();
        // The oldest lies in lower when it is no larger than lower's largest.
        if (!lower.empty() && oldest <= *lower.rbegin()) lower.erase(lower.find(oldest));
        else upper.erase(upper.find(oldest));
    }
    order.push_back(value);
    if (!lower.empty() && value <= *lower.rbegin()) lower.insert(value);
    else upper.insert(value);
    Balance();
}

// Moves values across the split until lower holds exactly the k smallest.
void SlidingPercentile::Balance() {
    const std::size_t k = Rank(order.size(), percentile);
    while (lower.size() > k) {
        const auto largest = std::prev(lower.end());
        upper.insert(*largest);
        lower.erase(largest);
    }
    while (lower.size() < k && !upper.empty()) {
        lower.insert(*upper.begin());
        upper.erase(upper.begin());
    }
}
