/*
 * The real pause and clock behind TSleeper: the thread's own sleep and the steady clock, which
 * never runs backward.
 */
#include "platform/rtl/Sleeper.h"

#include <chrono>
#include <thread>

namespace lurvika {

void TSleeper::Sleep(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::chrono::steady_clock::time_point TSleeper::Now() const {
    return std::chrono::steady_clock::now();
}

} // namespace lurvika
