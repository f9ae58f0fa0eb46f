/*
 * Tests ReadCommandLine, which picks /CONF: and /BCONF: options out of the parameters after the
 * first and stores them, with %VAR% references expanded, in EnvApplication.ConfigLocation and
 * BackupConfigLocation. The results land in the global EnvApplication, so the fixture resets it
 * around each test and the table resets it before each case. The second test runs a copy of this
 * program to check the overload that reads the process's own parameters.
 */
#include "data/FunctionsCommon.h"

#include "support/ScopedEnv.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lurvika;

namespace {

class ReadCommandLineTest : public testing::Test {
protected:
    void SetUp() override { EnvApplication = TEnvApplication{}; }
    void TearDown() override { EnvApplication = TEnvApplication{}; }
};

// Option names match in any case, but only at the very start of a parameter. The last occurrence
// wins even when its value is empty. Values keep their spaces, and variable names match regardless
// of case: "%lurvika_skins%\\lab.xml" gives \\server\skins\lab.xml. An undefined variable leaves
// the value empty.
TEST_F(ReadCommandLineTest, Cases) {
    ScopedEnv skins("LURVIKA_SKINS", "\\\\server\\skins");
    ScopedEnv undefined("LURVIKA_UNDEFINED", std::nullopt);
    struct {
        const char* name;
        std::vector<std::string> params;
        const char* config;
        const char* backup;
    } const cases[] = {
        {"none", {"lurvika"}, "", ""},
        {"no parameters at all", {}, "", ""},
        {"option letters in any case", {"lurvika", "/conf:Skin.xml"}, "Skin.xml", ""},
        {"backup", {"lurvika", "/bConf:B.xml"}, "", "B.xml"},
        {"last occurrence wins", {"lurvika", "/CONF:a.xml", "/CONF:b.xml"}, "b.xml", ""},
        {"both", {"lurvika", "/BCONF:b", "x", "/CONF:a"}, "a", "b"},
        {"not options", {"lurvika", "/CONF", "-CONF:x.xml", "CONF:x.xml", " /CONF:x"}, "", ""},
        {"program path is not examined", {"/CONF:self"}, "", ""},
        {"value kept as written", {"lurvika", "/CONF: My Skins\\A.XML "}, " My Skins\\A.XML ", ""},
        {"empty value", {"lurvika", "/CONF:a", "/CONF:"}, "", ""},
        {"expanded",
         {"lurvika", "/CONF:%lurvika_skins%\\lab.xml"},
         "\\\\server\\skins\\lab.xml",
         ""},
        {"undefined variable", {"lurvika", "/BCONF:%LURVIKA_UNDEFINED%"}, "", ""},
    };
    for (const auto& c : cases) {
        EnvApplication = TEnvApplication{};
        ReadCommandLine(c.params);
        EXPECT_EQ(EnvApplication.ConfigLocation, c.config) << c.name;
        EXPECT_EQ(EnvApplication.BackupConfigLocation, c.backup) << c.name;
    }
}

// Runs in a copy of this test program started with /CONF: and /bconf:
// parameters of its own; the parent checks that the copy passed.
TEST_F(ReadCommandLineTest, ReadsTheProgramsOwnParameters) {
    // Set only in the child run, so this branch checks the parameters passed on its own command
    // line.
    if (std::getenv("LURVIKA_READ_OWN_PARAMETERS") != nullptr) {
        ReadCommandLine();
        EXPECT_EQ(EnvApplication.ConfigLocation, "own skin.xml");
        EXPECT_EQ(EnvApplication.BackupConfigLocation, "B.xml");
        return;
    }
    // /proc/<pid>/exe names this very program. The quotes keep the space in the first value, and
    // lower-case /bconf: checks case-insensitive matching on real arguments.
    const std::string command =
        "LURVIKA_READ_OWN_PARAMETERS=1 /proc/" + std::to_string(getpid()) +
        "/exe --gtest_filter=ReadCommandLineTest.ReadsTheProgramsOwnParameters "
        "'/CONF:own skin.xml' /bconf:B.xml > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

} // namespace
