/*
 * Checks that GetEnvironmentVariable matches names without regard to case but prefers an exact
 * match. It treats an empty value as defined, and gives nothing for an unknown name, an empty
 * name, or a name holding "=". It also checks that ProgramParameters starts with this program.
 */
#include "platform/rtl/Environment.h"

#include "platform/rtl/ProgramParameters.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace lurvika;

namespace {

TEST(Environment, ExactNameWinsOverCaselessMatch) {
    ScopedEnv lower("lurvika_env_t", "lower");
    ScopedEnv upper("LURVIKA_ENV_T", "upper");
    // With both spellings set, each lookup finds its own exact spelling, not whichever variable
    // comes first.
    EXPECT_EQ(GetEnvironmentVariable("lurvika_env_t"), "lower");
    EXPECT_EQ(GetEnvironmentVariable("LURVIKA_ENV_T"), "upper");
}

TEST(Environment, NameMatchesWithoutRegardToCase) {
    ScopedEnv var("LURVIKA_ENV_MIXED", "v");
    EXPECT_EQ(GetEnvironmentVariable("lurvika_env_mixed"), "v");
    EXPECT_EQ(GetEnvironmentVariable("Lurvika_Env_Mixed"), "v");
}

TEST(Environment, UndefinedAndOddNamesGiveNothing) {
    ScopedEnv var("LURVIKA_ENV_A", "B=c");
    EXPECT_FALSE(GetEnvironmentVariable("LURVIKA_ENV_UNDEFINED_X").has_value());
    EXPECT_FALSE(GetEnvironmentVariable("").has_value());
    // A name holding "=" is not a prefix of another variable's name and value.
    EXPECT_FALSE(GetEnvironmentVariable("LURVIKA_ENV_A=B").has_value());
    EXPECT_EQ(GetEnvironmentVariable("LURVIKA_ENV_A"), "B=c");
}

TEST(Environment, EmptyValueIsDefined) {
    ScopedEnv var("LURVIKA_ENV_EMPTY", "");
    EXPECT_EQ(GetEnvironmentVariable("LURVIKA_ENV_EMPTY"), "");
}

TEST(ProgramParameters, FirstIsThisProgram) {
    const auto params = ProgramParameters();
    ASSERT_FALSE(params.empty());
    // The first parameter is this program's path, so it holds the test binary's name.
    EXPECT_NE(params[0].find("test_platform"), std::string::npos) << params[0];
}

} // namespace
