#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lurvika {

// A platform colour value: red in bits 0-7, green in 8-15, blue in 16-23,
// the top byte zero.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red) | static_cast<TColor>(green) << 8 |
           static_cast<TColor>(blue) << 16;
}

// The colour as skins write it: six upper-case hexadecimal digits, red first.
inline std::string ColorToHex(TColor color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", unsigned(color & 0xFF),
                  unsigned((color >> 8) & 0xFF), unsigned((color >> 16) & 0xFF));
    return text;
}

} // namespace lurvika
