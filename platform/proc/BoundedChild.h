#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lurvika {

// What a child may use before it is stopped.
struct TChildLimits {
    std::uint64_t AddressSpaceBytes = 0; // 0: no limit of its own
    unsigned CpuSeconds = 0;             // 0: no limit of its own
    std::chrono::milliseconds WallTime{30000};
    std::size_t MaxOutputBytes = std::size_t{64} << 20; // standard output
    std::size_t MaxErrorBytes = 4096;                   // standard error: the rest is dropped
};

struct TChildResult {
    enum class TEnd {
        Exited,        // ExitCode holds its exit code
        Signalled,     // Signal holds the signal that ended it (a crash, or a CPU limit)
        TimedOut,      // stopped after the wall time
        OutputTooLong, // stopped after writing more than MaxOutputBytes
        NotStarted,    // the program could not be run; ExitCode holds errno
    };
    TEnd End = TEnd::NotStarted;
    int ExitCode = 0;
    int Signal = 0;
    std::string Output; // standard output
    std::string Errors; // the first MaxErrorBytes of standard error
};

// Runs `program` with `arguments` (argv[1] on) in a child process under
// `limits`, its standard input empty, and collects what it writes. The child
// is killed when it passes a limit and is always reaped before this returns.
TChildResult RunBoundedChild(const std::string& program, const std::vector<std::string>& arguments,
                             const TChildLimits& limits);

} // namespace lurvika
