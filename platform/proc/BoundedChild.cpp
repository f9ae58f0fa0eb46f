/*
 * Runs a program as a child process under resource limits and collects its standard output and
 * error. RunBoundedChild builds argv, makes three close-on-exec pipes (output, errors, and a
 * status pipe that carries an errno back from the child), forks, and has ExecChild wire up
 * descriptors, limits and signals before execv. The parent then reads both output pipes with poll
 * until they close, the wall time runs out, or output passes its cap. It then waits for the child
 * within what is left of the wall time, kills it when a limit was passed, and always reaps it
 * before building the result. TFd closes each pipe end on every return path.
 */
#include "platform/proc/BoundedChild.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lurvika {

namespace {

// A file descriptor that closes itself.
class TFd {
public:
    // -1 means no descriptor; Reset and the destructor close only values of 0 or more.
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(other.Release()) {}
    // Closes the descriptor held here before taking over the other's, which is left at -1.
    TFd& operator=(TFd&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd() { Reset(); }
    int Get() const { return FFd; }
    int Release() {
        const int fd = FFd;
        FFd = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd = -1;
};

// Both ends are close-on-exec, so the program keeps only the copies dup2 makes on 0, 1 and 2,
// which do not carry the flag.
bool MakePipe(TFd& readEnd, TFd& writeEnd) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    readEnd.Reset(fds[0]);
    writeEnd.Reset(fds[1]);
    return true;
}

// Soft and hard limits are set together, with no check of the result.
void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit limit{soft, hard};
    ::setrlimit(resource, &limit);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(const char* program, char* const argv[], const TChildLimits& limits,
                            int out, int err, int status) {
    // Standard input becomes /dev/null, so a program reading it sees end of file at once. A
    // failure here is reported through the status pipe like a failed exec.
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0 || ::dup2(devNull, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
        const int e = errno;
        (void)!::write(status, &e, sizeof e);
        ::_exit(127);
    }
    // A picture reader that crashes must leave no core file behind.
    SetLimit(RLIMIT_CORE, 0, 0);
    // A zero limit leaves the inherited setting in place.
    if (limits.AddressSpaceBytes != 0)
        SetLimit(RLIMIT_AS, limits.AddressSpaceBytes, limits.AddressSpaceBytes);
    // SIGXCPU at the limit tells what happened; SIGKILL a second later for
    // a child that ignores it.
    if (limits.CpuSeconds != 0)
        SetLimit(RLIMIT_CPU, limits.CpuSeconds, limits.CpuSeconds + 1);
    // The launcher's own signal settings are not the child's business.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGXCPU, SIGXFSZ, SIGINT, SIGQUIT, SIGTERM})
        ::signal(sig, SIG_DFL);
    ::execv(program, argv);
    // Reached only when execv fails. The parent reads this errno and reports NotStarted.
    const int e = errno;
    (void)!::write(status, &e, sizeof e);
    ::_exit(127);
}

} // namespace

// Strings in args own the text that argv points into, so args must outlive the fork. argv[0] is
// the program path as given.
TChildResult RunBoundedChild(const std::string& program, const std::vector<std::string>& arguments,
                             const TChildLimits& limits) {
    TChildResult result;
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The status pipe closes on exec: an empty read means the program runs.
    TFd outRead, outWrite, errRead, errWrite, statusRead, statusWrite;
    // A failed pipe leaves End at its default NotStarted, with the errno in ExitCode.
    if (!MakePipe(outRead, outWrite) || !MakePipe(errRead, errWrite) ||
        !MakePipe(statusRead, statusWrite)) {
        result.ExitCode = errno;
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.ExitCode = errno;
        return result;
    }
    if (pid == 0)
        ExecChild(program.c_str(), argv.data(), limits, outWrite.Get(), errWrite.Get(),
                  statusWrite.Get());
    // The parent must close its copies of the write ends: otherwise the reads below would never
    // see end of file, and the status read would block even after a successful exec.
    outWrite.Reset();
    errWrite.Reset();
    statusWrite.Reset();

    int startError = 0;
    ssize_t got;
    do
        got = ::read(statusRead.Get(), &startError, sizeof startError);
    while (got < 0 && errno == EINTR);
    // Four bytes read means the child reported an errno. The collection and wait loops are then
    // skipped, and the child is only reaped below.
    const bool started = got == 0;

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits.WallTime;
    bool timedOut = false, tooLong = false;
    pollfd fds[2] = {{outRead.Get(), POLLIN, 0}, {errRead.Get(), POLLIN, 0}};
    while (started && (fds[0].fd >= 0 || fds[1].fd >= 0)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // Each wait is capped at one second, so the deadline is checked again. For example, with
        // 2500 ms left, poll waits at most 1000 ms.
        const int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        // A poll error other than EINTR ends collection; the child is still waited for and reaped
        // below.
        if (ready < 0 && errno != EINTR)
            break;
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            // A hang-up also sets revents; read then returns 0, and the negative fd makes poll
            // skip that pipe from then on.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fds[i].fd = -1;
                continue;
            }
            std::string& sink = i == 0 ? result.Output : result.Errors;
            const std::size_t cap = i == 0 ? limits.MaxOutputBytes : limits.MaxErrorBytes;
            // Only up to the cap is kept. For example, with a cap of 4096, 4000 bytes held and 200
            // read, 96 are appended. Output over its cap stops the run; errors over theirs are
            // dropped.
            if (sink.size() + std::size_t(n) > cap) {
                sink.append(buffer, cap - sink.size());
                if (i == 0)
                    tooLong = true;
                else
                    continue; // keep draining, so the child never blocks on it
            } else {
                sink.append(buffer, std::size_t(n));
            }
        }
        if (tooLong)
            break;
    }
    // A child that closed its output may still run: it gets the rest of its
    // wall time to end, checked every few milliseconds.
    int status = 0;
    bool reaped = false;
    // Entered only when both pipes closed normally: it polls waitpid every 5 ms until the
    // deadline.
    while (started && !timedOut && !tooLong && !reaped) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            reaped = done == pid;
            break;
        }
        if (Clock::now() >= deadline)
            timedOut = true;
        else
            ::poll(nullptr, 0, 5);
    }
    if (timedOut || tooLong)
        ::kill(pid, SIGKILL);
    // Blocks until the child is reaped, on every path that has not reaped it yet, including a
    // killed child or one that never started.
    while (!reaped && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The checks run in order of precedence: a failed start first, then a passed limit, and only
    // then how the child itself ended.
    if (!started) {
        result.End = TChildResult::TEnd::NotStarted;
        result.ExitCode = startError;
    } else if (timedOut) {
        result.End = TChildResult::TEnd::TimedOut;
    } else if (tooLong) {
        result.End = TChildResult::TEnd::OutputTooLong;
    } else if (WIFSIGNALED(status)) {
        result.End = TChildResult::TEnd::Signalled;
        result.Signal = WTERMSIG(status);
    } else {
        result.End = TChildResult::TEnd::Exited;
        result.ExitCode = WEXITSTATUS(status);
    }
    return result;
}

} // namespace lurvika
