/*
 * Parses integers in the platform syntax. TryStrToInt strips the blanks and the sign, picks
 * hexadecimal or decimal by the marker, and hands the digits to a reader that fails on any stray
 * character or on overflow. StrToInt and StrToIntDef differ only in how they report a failure.
 */
#include "platform/rtl/IntegerSyntax.h"

#include "platform/rtl/Exceptions.h"

#include <string>

namespace lurvika {
namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ReadHex(std::string_view digits, bool negative, std::int32_t& value) {
    if (digits.empty())
        return false;
    std::uint32_t v = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return false;
        // Leading zeros do not count toward the eight-digit limit, so "$000000001" is accepted,
        // while a ninth significant digit is refused before v can overflow.
        if (significant > 0 || d != 0)
            ++significant;
        if (significant > 8)
            return false;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    // Negation wraps in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which reads as -1.
    if (negative)
        v = 0u - v;
    value = static_cast<std::int32_t>(v);
    return true;
}

bool ReadDecimal(std::string_view digits, bool negative, std::int32_t& value) {
    if (digits.empty())
        return false;
    // The negative limit is one larger, so "-2147483648" fits while "2147483648" is refused; v is
    // checked after each digit, so it stays well within 64 bits.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > limit)
            return false;
    }
    value = static_cast<std::int32_t>(negative ? -v : v);
    return true;
}

} // namespace

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
        return ReadHex(rest.substr(1), negative, value);
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
        return ReadHex(rest.substr(2), negative, value);
    return ReadDecimal(rest, negative, value);
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t defaultValue) {
    std::int32_t value = 0;
    return TryStrToInt(text, value) ? value : defaultValue;
}

} // namespace lurvika
