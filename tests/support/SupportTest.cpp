// The test helpers themselves: they must fail loudly, and restore what they
// changed even when an assertion ends a test early.
#include "support/LoopbackServer.h"
#include "support/ScopedEnv.h"
#include "support/ScopedLocale.h"
#include "support/TempDir.h"

#include <clocale>
#include <cstdlib>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const kVariable = "LURVIKA_SUPPORT_TEST_VARIABLE";

// Changes the locale and the environment under guards, then fails.
void ChangeStateThenFail() {
    const ScopedLocale locale("C.UTF-8");
    const ScopedEnv set(kVariable, "changed");
    const ScopedEnv removed("HOME", std::nullopt);
    ASSERT_TRUE(false) << "the failure that ends the test early";
}

TEST(Guards, FailedAssertionLeaksNeitherLocaleNorEnvironment) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    unsetenv(kVariable);
    setenv("HOME", "/home/before", 1);
    EXPECT_FATAL_FAILURE(ChangeStateThenFail(), "the failure that ends the test early");
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_EQ(std::getenv(kVariable), nullptr);
    ASSERT_NE(std::getenv("HOME"), nullptr);
    EXPECT_STREQ(std::getenv("HOME"), "/home/before");
}

// Lowers the limit of open descriptors to those open now, for one scope.
class NoMoreDescriptors {
public:
    NoMoreDescriptors() {
        getrlimit(RLIMIT_NOFILE, &FOld);
        const int next = dup(0); // the lowest free number: all below are open
        close(next);
        const rlimit lowered{static_cast<rlim_t>(next), FOld.rlim_max};
        FActive = next >= 0 && setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoMoreDescriptors() { setrlimit(RLIMIT_NOFILE, &FOld); }
    NoMoreDescriptors(const NoMoreDescriptors&) = delete;
    NoMoreDescriptors& operator=(const NoMoreDescriptors&) = delete;
    bool Active() const { return FActive; }

private:
    rlimit FOld{};
    bool FActive = false;
};

TEST(LoopbackServer, ServerThatCannotBindFailsInsteadOfWaiting) {
    LoopbackServer server;
    {
        NoMoreDescriptors limit;
        ASSERT_TRUE(limit.Active());
        EXPECT_THROW(server.Start(), std::runtime_error);
        EXPECT_THROW(ClosedLoopbackPort(), std::runtime_error);
    }
    // Once descriptors can be had again, a fresh server starts.
    LoopbackServer fresh;
    fresh.Start();
    EXPECT_GT(fresh.Port(), 0);
}

TEST(TempDir, FolderThatCannotBeMadeIsAnError) {
    // No folder can be made in /proc, whoever asks.
    const ScopedEnv tmp("TMPDIR", "/proc");
    EXPECT_THROW(TempDir(), std::runtime_error);
}

} // namespace
