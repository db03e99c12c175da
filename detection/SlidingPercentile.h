// A percentile of the last n values of a series, updated as each value
// arrives: two ordered multisets split at the percentile's rank, so a step
// costs a few logarithmic inserts and erases rather than a sort of the window.
#pragma once

#include <cstddef>
#include <deque>
#include <iterator>
#include <set>

class SlidingPercentile {
public:
    // length: the values the window holds once full, 1 or more; percentile
    // from 0 to 100.
    SlidingPercentile(std::size_t length, double percentile);

    // Adds a value, and forgets the oldest once the window is full.
    void Push(double value);

    // The nearest-rank percentile of the values held: the k-th smallest, with
    // k = ceil(percentile / 100 * count) and at least 1. Only with Count() > 0.
    double Value() const { return *lower.rbegin(); }
    std::size_t Count() const { return order.size(); }

    // The rank k of the value for a count of values, from 1.
    static std::size_t Rank(std::size_t count, double percentile);

private:
    void Balance();

    std::size_t length;
    double percentile;
    std::deque<double> order;  // the values held, oldest first
    std::multiset<double> lower;  // the k smallest
    std::multiset<double> upper;  // the rest
};
