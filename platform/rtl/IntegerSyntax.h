#pragma once

#include <cstdint>
#include <string_view>

namespace lurvika {

// The platform's integer syntax: leading blanks (code 32 only), an optional
// sign, then decimal digits or a hexadecimal marker ("$", "x", "X", "0x",
// "0X") with at least one hexadecimal digit, and nothing after them. Decimal
// values must fit 32 bits signed; hexadecimal ones may have up to eight
// significant digits and are read as two's complement ($FFFFFFFF is -1).
bool TryStrToInt(std::string_view text, std::int32_t& value);

// Strict form: raises EConvertError quoting the text when it is not valid.
std::int32_t StrToInt(std::string_view text);

// Lenient form: gives `defaultValue` when the text is not valid.
std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue);

} // namespace lurvika
