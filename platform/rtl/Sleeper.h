#pragma once

#include <cstdint>

namespace lurvika {

// Pauses the calling thread. Callers take it by reference so that tests can
// count pauses instead of waiting them out.
class TSleeper {
public:
    virtual ~TSleeper() = default;
    virtual void Sleep(std::uint32_t milliseconds);
};

} // namespace lurvika
