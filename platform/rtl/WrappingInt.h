#pragma once

#include <cstdint>

namespace lurvika {

// 32-bit arithmetic that wraps around instead of overflowing. Skins may give
// any 32-bit value for sizes and offsets, and the desktop they were written
// for computes positions in 32-bit integers that wrap: these keep the results
// such skins already rely on, without the undefined behaviour of signed
// overflow. (Converting an unsigned value back to int32 is modular in C++20.)
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t WrapNeg(std::int32_t a) {
    return WrapSub(0, a);
}

} // namespace lurvika
