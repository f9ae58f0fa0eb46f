#include "platform/proc/ProcessCreation.h"

#include "platform/rtl/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lurvika {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace

int ResolveProgram(const std::string& program, std::string& path) {
    if (program.empty())
        return ENOENT;
    if (program.find_first_of("/\\") != std::string::npos) {
        const std::optional<std::string> host = HostPath(program);
        if (!host)
            return ENOENT;
        path = *host;
        return 0;
    }
    const std::string beside = ProgramFolder() + "/" + program;
    if (IsExecutableFile(beside)) {
        path = beside;
        return 0;
    }
    const char* searchPath = std::getenv("PATH");
    std::string_view dirs = searchPath ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const std::size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (IsExecutableFile(candidate)) {
            path = candidate;
            return 0;
        }
        if (colon == std::string_view::npos)
            break;
        dirs.remove_prefix(colon + 1);
    }
    return ENOENT;
}

namespace {

// argv for exec: the program as written, then the arguments. The strings
// must outlive the array.
std::vector<char*> ArgumentVector(TCommandLine& line) {
    std::vector<char*> argv;
    argv.push_back(line.Program.data());
    for (std::string& a : line.Arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Undoes, in a child about to run a program, what the launcher may have
// set for itself: a blocked signal stays blocked across exec and an ignored
// one stays ignored, and a program that cannot be interrupted with Ctrl+C or
// told to end is not what a user starting it expects. Async-signal-safe.
// Gives 0 or the error code.
int ResetSignalsInChild() {
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    ::sigemptyset(&defaults.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP)
            continue;
        // Numbers that name no signal (the gap before the real-time ones,
        // those the C library keeps for itself) refuse with EINVAL.
        if (::sigaction(signal, &defaults, nullptr) != 0 && errno != EINVAL)
            return errno;
    }
    sigset_t none;
    ::sigemptyset(&none);
    return ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0 ? 0 : errno;
}

// Reports an error code through the pipe and ends the child.
[[noreturn]] void FailInChild(int report, int error) {
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
}

// Double fork: the intermediate child starts the program in a new session
// and exits at once, so the program is adopted by init (or the nearest
// subreaper), which reaps it; the launcher reaps only the intermediate. A
// close-on-exec pipe carries an error code back, from whichever step failed.
int StartDetached(const std::string& path, std::vector<char*>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const pid_t intermediate = ::fork();
    if (intermediate < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return error;
    }
    if (intermediate == 0) {
        // Only async-signal-safe calls from here on.
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0) {
            const int report = fds[1];
            // The program gets standard input, output and error, and the
            // report pipe until exec closes it; nothing else of the launcher.
            if (report > 3 && ::close_range(3, report - 1, 0) != 0)
                FailInChild(report, errno);
            if (::close_range(report + 1, ~0U, 0) != 0)
                FailInChild(report, errno);
            if (const int error = ResetSignalsInChild())
                FailInChild(report, error);
            ::execve(path.c_str(), argv.data(), environ);
            FailInChild(report, errno);
        }
        if (program < 0)
            FailInChild(fds[1], errno);
        ::_exit(0);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(intermediate, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    while ((n = ::read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(fds[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// The attributes and file actions of one spawn, destroyed with it.
class TSpawnSetup {
public:
    TSpawnSetup() {
        FError = ::posix_spawn_file_actions_init(&FActions);
        if (FError != 0)
            return;
        FActionsMade = true;
        FError = ::posix_spawnattr_init(&FAttributes);
        if (FError != 0)
            return;
        FAttributesMade = true;
        // The program gets standard input, output and error and nothing else.
        FError = ::posix_spawn_file_actions_addclosefrom_np(&FActions, 3);
        if (FError != 0)
            return;
        sigset_t none, all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        // See ResetSignalsInChild: the same for a waited-for program.
        if ((FError = ::posix_spawnattr_setsigmask(&FAttributes, &none)) != 0 ||
            (FError = ::posix_spawnattr_setsigdefault(&FAttributes, &all)) != 0)
            return;
        FError = ::posix_spawnattr_setflags(&FAttributes,
                                            POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~TSpawnSetup() {
        if (FAttributesMade)
            ::posix_spawnattr_destroy(&FAttributes);
        if (FActionsMade)
            ::posix_spawn_file_actions_destroy(&FActions);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    // 0, or the error code of the step that failed.
    int Error() const { return FError; }
    const posix_spawn_file_actions_t* Actions() const { return &FActions; }
    const posix_spawnattr_t* Attributes() const { return &FAttributes; }

private:
    posix_spawn_file_actions_t FActions{};
    posix_spawnattr_t FAttributes{};
    bool FActionsMade = false;
    bool FAttributesMade = false;
    int FError = 0;
};

int StartWaited(const std::string& path, std::vector<char*>& argv, int& processId) {
    const TSpawnSetup setup;
    if (setup.Error() != 0)
        return setup.Error();
    pid_t pid = 0;
    // glibc reports an exec failure as posix_spawn's own result.
    if (const int error = ::posix_spawn(&pid, path.c_str(), setup.Actions(), setup.Attributes(),
                                        argv.data(), environ))
        return error;
    processId = pid;
    return 0;
}

} // namespace

TProcessInformation& TProcessInformation::operator=(TProcessInformation&& other) noexcept {
    if (this != &other) {
        if (Owns())
            Wait();
        FLayer = other.FLayer;
        FProcessId = other.FProcessId;
        other.FLayer = nullptr;
    }
    return *this;
}

TProcessInformation::~TProcessInformation() {
    if (Owns())
        Wait();
}

std::uint32_t TProcessInformation::Wait() {
    if (!Owns())
        return 0xFFFFFFFFu; // nothing to wait for, no exit code to give
    TProcessLayer* layer = FLayer;
    FLayer = nullptr;
    return layer->WaitForExit(FProcessId);
}

TCommandLine SplitCommandLine(std::string_view commandLine) {
    TCommandLine result;
    std::size_t i = 0;
    while (i < commandLine.size() && IsBlank(commandLine[i]))
        ++i;
    if (i < commandLine.size() && commandLine[i] == '"') {
        const std::size_t end = commandLine.find('"', i + 1);
        result.Program = std::string(commandLine.substr(
            i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
        i = end == std::string_view::npos ? commandLine.size() : end + 1;
    } else {
        const std::size_t start = i;
        while (i < commandLine.size() && !IsBlank(commandLine[i]))
            ++i;
        result.Program = std::string(commandLine.substr(start, i - start));
    }

    while (true) {
        while (i < commandLine.size() && IsBlank(commandLine[i]))
            ++i;
        if (i >= commandLine.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < commandLine.size() && (quoted || !IsBlank(commandLine[i]))) {
            const char c = commandLine[i];
            if (c == '\\') {
                std::size_t count = 0;
                while (i < commandLine.size() && commandLine[i] == '\\') {
                    ++count;
                    ++i;
                }
                if (i < commandLine.size() && commandLine[i] == '"') {
                    arg.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(count, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        result.Arguments.push_back(std::move(arg));
    }
    return result;
}

int TSystemProcessLayer::CreateProcess(const std::string& commandLine, std::uint32_t creationFlags,
                                       const TStartupInfo&, TProcessInformation& info) {
    TCommandLine line = SplitCommandLine(commandLine);
    std::string path;
    if (const int error = ResolveProgram(line.Program, path))
        return error;
    std::vector<char*> argv = ArgumentVector(line);
    if (creationFlags & CREATE_NEW_CONSOLE)
        return StartDetached(path, argv);
    int processId = 0;
    if (const int error = StartWaited(path, argv, processId))
        return error;
    info = TProcessInformation(*this, processId);
    return 0;
}

std::uint32_t TSystemProcessLayer::WaitForExit(int processId) {
    int status = 0;
    while (::waitpid(processId, &status, 0) < 0) {
        if (errno != EINTR)
            return 0xFFFFFFFFu; // not our child any more: no exit code to give
    }
    if (WIFEXITED(status))
        return static_cast<std::uint32_t>(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + static_cast<std::uint32_t>(WTERMSIG(status));
    return 0xFFFFFFFFu;
}

} // namespace lurvika
