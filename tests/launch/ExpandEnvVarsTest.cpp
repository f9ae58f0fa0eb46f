#include "launch/FunctionsSys.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace lurvika;

namespace {

class ExpandEnvVarsTest : public testing::Test {
protected:
    ScopedEnv FX{"LURVIKA_X", "X"};
    ScopedEnv FA{"LURVIKA_A", "v"};
    ScopedEnv FUrl{"LURVIKA_URL", "http://127.0.0.1/skin.xml"};
    ScopedEnv FChain{"LURVIKA_CHAIN", "%LURVIKA_A%/%LURVIKA_X%"};
    ScopedEnv FUndefined{"LURVIKA_UNDEFINED", std::nullopt};
    ScopedEnv FBlank{" of ", std::nullopt};
};

TEST_F(ExpandEnvVarsTest, Cases) {
    struct {
        const char* text;
        const char* expanded;
    } const cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"100%", "100%"},
        {"%LURVIKA_URL%", "http://127.0.0.1/skin.xml"},
        {"%LURVIKA_UNDEFINED%", ""},
        {"%%", ""},
        {"a%%b", "ab"},
        // The first sign pairs with the next, whatever lies between them.
        {"50% of %LURVIKA_X%", "50LURVIKA_X%"},
        {"%LURVIKA_A%-%lurvika_a%", "v-v"},
        {"pre%LURVIKA_A%post%", "prevpost%"},
        // Values that bring in pairs are expanded in turn.
        {"%LURVIKA_CHAIN%!", "v/X!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandEnvVars(c.text), c.expanded) << "text '" << c.text << "'";
}

TEST_F(ExpandEnvVarsTest, SelfReferenceStopsWithinBounds) {
    {
        // Grows: each pass doubles the pairs.
        ScopedEnv self("LURVIKA_SELF", "%LURVIKA_SELF%%LURVIKA_SELF%");
        const AnsiString result = ExpandEnvVars("%LURVIKA_SELF%");
        EXPECT_LE(result.size(), kExpandMaxLength);
        EXPECT_NE(result.find("%LURVIKA_SELF%"), AnsiString::npos);
    }
    {
        // Does not grow: only the pass count stops it.
        ScopedEnv self("LURVIKA_SELF", "%LURVIKA_SELF%");
        EXPECT_EQ(ExpandEnvVars("a%LURVIKA_SELF%b"), "a%LURVIKA_SELF%b");
    }
    {
        // Two variables naming each other.
        ScopedEnv ping("LURVIKA_PING", "<%LURVIKA_PONG%>");
        ScopedEnv pong("LURVIKA_PONG", "[%LURVIKA_PING%]");
        const AnsiString result = ExpandEnvVars("%LURVIKA_PING%");
        EXPECT_EQ(result.substr(0, 4), "<[<[");
        EXPECT_LE(result.size(), kExpandMaxLength);
    }
}

TEST_F(ExpandEnvVarsTest, AHugeValueIsNotExpandedPastTheBound) {
    ScopedEnv big("LURVIKA_BIG", std::string(kExpandMaxLength / 2 + 1, 'b'));
    // One copy fits, two do not: the pass that would pass the bound is not made.
    EXPECT_EQ(ExpandEnvVars("%LURVIKA_BIG%").size(), kExpandMaxLength / 2 + 1);
    EXPECT_EQ(ExpandEnvVars("%LURVIKA_BIG%%LURVIKA_BIG%"), "%LURVIKA_BIG%%LURVIKA_BIG%");
}

} // namespace
