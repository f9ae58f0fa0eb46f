#pragma once

#include <chrono>
#include <cstdint>

namespace lurvika {

// Pauses the calling thread and tells the time that pauses and transfers
// take. Callers take it by reference so that tests can count pauses and move
// the clock instead of waiting.
class TSleeper {
public:
    virtual ~TSleeper() = default;
    virtual void Sleep(std::uint32_t milliseconds);
    virtual std::chrono::steady_clock::time_point Now() const;
};

} // namespace lurvika
