#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lurvika {

// Creation flags and start-up flags as the launcher's routines pass them.
inline constexpr std::uint32_t CREATE_NEW_CONSOLE = 0x10;    // detached: a session of its own
inline constexpr std::uint32_t NORMAL_PRIORITY_CLASS = 0x20; // waited for
inline constexpr std::uint32_t STARTF_USESHOWWINDOW = 0x1;

// The start-up record: its size, its flags and the show value; every other
// field of it is zero and has no meaning here. The show value has no effect
// on a program started on Linux, but travels as the launcher gives it.
struct TStartupInfo {
    std::uint32_t cb = 68;
    std::uint32_t dwFlags = 0;
    std::uint16_t wShowWindow = 0;
};

// What a start gives back: the started process, for a waiting start.
struct TProcessInformation {
    int ProcessId = 0;
};

// A command line split the way the desktop the launcher was designed on
// splits it: the program, then its arguments.
struct TCommandLine {
    std::string Program;
    std::vector<std::string> Arguments;
};

// The first token (a quoted path, or the text up to the first blank) is the
// program; the rest is split into arguments: blanks separate outside quotes,
// quotes group and are dropped, "" inside quotes is one quote, and
// backslashes are literal except before a quote (2n backslashes and a quote
// give n and a grouping quote, 2n+1 give n and a literal quote).
TCommandLine SplitCommandLine(std::string_view commandLine);

// The process-creation layer. Tests replace it with a fake that records what
// the launcher's routines ask for.
class TProcessLayer {
public:
    virtual ~TProcessLayer() = default;

    // Starts `commandLine`. With CREATE_NEW_CONSOLE the program runs in a new
    // session, outlives the launcher and is never left as a zombie; nothing of
    // it is kept. Otherwise `info` identifies it for WaitForExit. Gives 0, or
    // the system's error code when the program cannot be run.
    virtual int CreateProcess(const std::string& commandLine, std::uint32_t creationFlags,
                              const TStartupInfo& startup, TProcessInformation& info) = 0;

    // Waits until the process ends and gives its exit code; a process killed
    // by a signal gives 128 plus the signal's number.
    virtual std::uint32_t WaitForExit(const TProcessInformation& info) = 0;
};

// The layer over the operating system: posix_spawn and fork, never a shell.
class TSystemProcessLayer : public TProcessLayer {
public:
    int CreateProcess(const std::string& commandLine, std::uint32_t creationFlags,
                      const TStartupInfo& startup, TProcessInformation& info) override;
    std::uint32_t WaitForExit(const TProcessInformation& info) override;
};

} // namespace lurvika
