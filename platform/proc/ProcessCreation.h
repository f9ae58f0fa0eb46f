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

class TProcessLayer;

// What a waiting start gives back: the started process, owned. It cannot be
// forgotten: an owner that was never waited on waits in its destructor, so a
// program started for waiting is never left as a zombie, whatever path the
// caller leaves by. Move-only; a moved-from or empty owner holds nothing.
class TProcessInformation {
public:
    TProcessInformation() = default;
    TProcessInformation(TProcessLayer& layer, int processId)
        : FLayer(&layer), FProcessId(processId) {}
    TProcessInformation(TProcessInformation&& other) noexcept
        : FLayer(other.FLayer), FProcessId(other.FProcessId) {
        other.FLayer = nullptr;
    }
    TProcessInformation& operator=(TProcessInformation&& other) noexcept;
    TProcessInformation(const TProcessInformation&) = delete;
    TProcessInformation& operator=(const TProcessInformation&) = delete;
    ~TProcessInformation();

    // Whether it still owns a process that nobody has waited for.
    bool Owns() const { return FLayer != nullptr; }
    int ProcessId() const { return FProcessId; }

    // Waits until the process ends and gives its exit code (see
    // TProcessLayer::WaitForExit); the owner is empty afterwards. An empty
    // owner gives 0xFFFFFFFF at once.
    std::uint32_t Wait();

private:
    TProcessLayer* FLayer = nullptr;
    int FProcessId = 0;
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

// The host path of a command line's program: a name without a separator is
// looked up in the program folder, then on PATH; a path is mapped like any
// path. 0, or the system's error code when there is no such program.
int ResolveProgram(const std::string& program, std::string& path);

// The process-creation layer. Tests replace it with a fake that records what
// the launcher's routines ask for.
class TProcessLayer {
public:
    virtual ~TProcessLayer() = default;

    // Starts `commandLine` with an empty signal mask and every signal at its
    // default action, whatever the launcher itself blocks or ignores. With
    // CREATE_NEW_CONSOLE the program runs in a new session, outlives the
    // launcher and is never left as a zombie; nothing of it is kept.
    // Otherwise `info` becomes its owner. Gives 0, or the system's error code
    // when the program cannot be run.
    virtual int CreateProcess(const std::string& commandLine, std::uint32_t creationFlags,
                              const TStartupInfo& startup, TProcessInformation& info) = 0;

protected:
    friend class TProcessInformation;

    // Waits until the process ends and gives its exit code; a process killed
    // by a signal gives 128 plus the signal's number. Called once per started
    // process, by its owner.
    virtual std::uint32_t WaitForExit(int processId) = 0;
};

// The layer over the operating system: posix_spawn and fork, never a shell.
class TSystemProcessLayer : public TProcessLayer {
public:
    int CreateProcess(const std::string& commandLine, std::uint32_t creationFlags,
                      const TStartupInfo& startup, TProcessInformation& info) override;

protected:
    std::uint32_t WaitForExit(int processId) override;
};

} // namespace lurvika
