/*
 * Checks StrToIntDef and StrToInt against one table of texts. A valid text must give the same
 * value from both. An invalid one must give the default from StrToIntDef and an EConvertError
 * quoting the text from StrToInt. The cases fix the accepted syntax: leading spaces but no tab,
 * and one sign directly before the digits. Hexadecimal follows $, 0x, 0X, x or X, and decimal must
 * fit in 32 bits.
 */
#include "platform/rtl/IntegerSyntax.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>
#include <optional>

using namespace lurvika;

namespace {

// One row of the table; name becomes the gtest name suffix, so each row needs its own, made of
// letters only.
struct IntCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value; // nullopt: not a valid integer
};

class IntegerSyntaxTest : public testing::TestWithParam<IntCase> {};

TEST_P(IntegerSyntaxTest, LenientAndStrictFormsAgree) {
    const IntCase& c = GetParam();
    // A value no valid case expects, so a returned default cannot pass for a parsed value.
    constexpr std::int32_t kDefault = -777;
    if (c.value) {
        EXPECT_EQ(StrToIntDef(c.text, kDefault), *c.value);
        EXPECT_EQ(StrToInt(c.text), *c.value);
    } else {
        EXPECT_EQ(StrToIntDef(c.text, kDefault), kDefault);
        try {
            StrToInt(c.text);
            // Reached only when StrToInt returned instead of throwing.
            FAIL() << "no EConvertError for '" << c.text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + c.text + "' is not a valid integer value");
        }
    }
}

// Hexadecimal takes up to 32 bits as a signed value, so $FFFFFFFF is -1 and $80000000 is
// INT32_MIN. Leading zeros do not count against that width: $00000000FF gives 255, while
// $100000000 needs 33 bits and fails. Decimal is range-checked, so 2147483648 fails but
// -2147483648 parses.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerSyntaxTest,
    testing::Values(
        IntCase{"Plain", "42", 42}, IntCase{"LeadingBlank", " 42", 42},
        IntCase{"LeadingBlanks", "   42", 42}, IntCase{"PlusSign", "+42", 42},
        IntCase{"MinusSign", "-42", -42}, IntCase{"TrailingBlank", "42 ", std::nullopt},
        IntCase{"LeadingTab", "\t42", std::nullopt},
        IntCase{"BlankAfterSign", "- 42", std::nullopt}, IntCase{"DollarHex", "$1F", 31},
        IntCase{"ZeroXHex", "0x1F", 31}, IntCase{"ZeroUpperXHex", "0X1f", 31},
        IntCase{"XHex", "x1f", 31}, IntCase{"UpperXHex", "X1F", 31},
        IntCase{"NegativeHex", "-$10", -16}, IntCase{"SignedZeroXHex", "+0x10", 16},
        IntCase{"HexAllOnes", "$FFFFFFFF", -1}, IntCase{"HexMinInt", "$80000000", INT32_MIN},
        IntCase{"HexLeadingZeros", "$00000000FF", 255},
        IntCase{"HexNineDigits", "$100000000", std::nullopt},
        IntCase{"LoneDollar", "$", std::nullopt}, IntCase{"LoneZeroX", "0x", std::nullopt},
        IntCase{"HexBadDigit", "$1G", std::nullopt}, IntCase{"DoubleMarker", "$0x1", std::nullopt},
        IntCase{"MaxInt", "2147483647", INT32_MAX},
        IntCase{"PastMaxInt", "2147483648", std::nullopt},
        IntCase{"MinInt", "-2147483648", INT32_MIN},
        IntCase{"PastMinInt", "-2147483649", std::nullopt},
        IntCase{"LongDigits", "99999999999999999999999", std::nullopt},
        IntCase{"LeadingZeros", "007", 7}, IntCase{"Zero", "0", 0},
        IntCase{"Empty", "", std::nullopt}, IntCase{"Blank", " ", std::nullopt},
        IntCase{"LoneSign", "-", std::nullopt}, IntCase{"TwoSigns", "+-1", std::nullopt},
        IntCase{"Word", "abc", std::nullopt}, IntCase{"Decimal", "1.5", std::nullopt}),
    [](const testing::TestParamInfo<IntCase>& info) { return std::string(info.param.name); });

} // namespace
