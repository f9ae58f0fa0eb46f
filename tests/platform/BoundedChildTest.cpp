/*
 * Runs the hostile child through RunBoundedChild with limits on wall time, CPU seconds, address
 * space and output size, and checks how TChildResult reports each way it can end. The mode goes as
 * the child's first argument, which the child reads when LURVIKA_HOSTILE is unset. Its standard
 * output comes back in Output and its standard error in Errors.
 */
#include "platform/proc/BoundedChild.h"

#include <gtest/gtest.h>

using namespace lurvika;
using namespace std::chrono_literals;

namespace {

using E = TChildResult::TEnd;

TChildResult RunHostile(const char* mode, const TChildLimits& limits) {
    return RunBoundedChild(LURVIKA_HOSTILE_CHILD, {mode}, limits);
}

TEST(BoundedChild, EveryWayOfEndingIsTold) {
    // Limits that the misbehaving children pass quickly; the wall time is
    // short only where waiting it out is the point, and generous where CPU
    // seconds must come first on a loaded machine.
    struct {
        const char* mode;
        std::chrono::milliseconds wall;
        E end;
        int exitCode;
        int signal;
    } const cases[] = {
        {"echo", 120s, E::Exited, 0, 0},
        {"fail", 120s, E::Exited, 1, 0},
        {"crash", 120s, E::Signalled, 0, SIGSEGV},
        {"spin", 120s, E::Signalled, 0, SIGXCPU},
        {"sleep", 2s, E::TimedOut, 0, 0},
        {"quiet-sleep", 2s, E::TimedOut, 0, 0},
        {"flood", 120s, E::OutputTooLong, 0, 0},
        {"hog", 120s, E::Exited, 4, 0}, // its allocation fails under the limit
    };
    // With one CPU second, 512 MiB of address space and 1 MiB of output, spin is stopped by
    // SIGXCPU, flood by the output cap, and hog's 2 GiB request fails, so it exits with 4.
    for (const auto& c : cases) {
        TChildLimits limits;
        limits.WallTime = c.wall;
        limits.CpuSeconds = 1;
        limits.AddressSpaceBytes = std::uint64_t{512} << 20;
        limits.MaxOutputBytes = 1 << 20;
        const TChildResult r = RunHostile(c.mode, limits);
        EXPECT_EQ(r.End, c.end) << c.mode;
        if (c.end == E::Exited) {
            EXPECT_EQ(r.ExitCode, c.exitCode) << c.mode;
        }
        if (c.end == E::Signalled) {
            EXPECT_EQ(r.Signal, c.signal) << c.mode;
        }
    }
}

TEST(BoundedChild, CollectsOutputAndArguments) {
    const TChildResult r = RunBoundedChild(LURVIKA_HOSTILE_CHILD, {"echo", "a b", ""}, {});
    ASSERT_EQ(r.End, E::Exited);
    // echo prints each argument on its own line, the mode word included, so the empty argument
    // gives an empty last line.
    EXPECT_EQ(r.Output, "echo\na b\n\n");
    EXPECT_EQ(r.Errors, "fine\n");
}

TEST(BoundedChild, OutputStopsAtItsCapAndErrorsAreCut) {
    TChildLimits limits;
    limits.MaxOutputBytes = 100000;
    const TChildResult flood = RunHostile("flood", limits);
    EXPECT_EQ(flood.End, E::OutputTooLong);
    // Output is cut at exactly the cap, although the child writes in 64 KiB blocks.
    EXPECT_EQ(flood.Output.size(), 100000u);
    limits.MaxErrorBytes = 5;
    const TChildResult fail = RunHostile("fail", limits);
    EXPECT_EQ(fail.End, E::Exited);
    // Only the first five bytes of the child's stderr are kept, while the exit is still reported
    // normally.
    EXPECT_EQ(fail.Errors, "it is");
}

TEST(BoundedChild, AMissingProgramIsNotStarted) {
    const TChildResult r = RunBoundedChild("/nonexistent/helper", {}, {});
    EXPECT_EQ(r.End, E::NotStarted);
    // When the program cannot be started, ExitCode carries the errno, here ENOENT.
    EXPECT_EQ(r.ExitCode, ENOENT);
}

} // namespace
