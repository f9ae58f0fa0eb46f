/*
 * Finds which frame of an endlessly looping animation is on show: every delay counts as at least 1
 * ms, and the elapsed time wraps at the loop's total.
 */
#include "platform/vcl/Animation.h"

#include <algorithm>
#include <numeric>

namespace lurvika {

TFrameAt FrameAt(const std::vector<int>& delaysMs, std::int64_t elapsedMs) {
    std::int64_t total = 0;
    for (int d : delaysMs)
        total += std::max(d, 1);
    if (total <= 0)
        return {};
    // Example: delays {100, 50} and 260 ms elapsed give t = 110, which passes frame 0, so frame 1
    // shows with 40 ms left.
    std::int64_t t = std::max<std::int64_t>(elapsedMs, 0) % total;
    for (std::size_t i = 0; i < delaysMs.size(); ++i) {
        const std::int64_t d = std::max(delaysMs[i], 1);
        if (t < d)
            return {static_cast<int>(i), d - t};
        t -= d;
    }
    return {};
}

} // namespace lurvika
