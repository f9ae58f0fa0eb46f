// Runs one program and reports what the whole process cost: its CPU time and
// peak memory and, with --first-paint, how long after its start the first
// drawing into one of its windows reached the X server. The drawing is seen
// through the X damage extension, the way a compositor sees it, so the figure
// includes everything the program does before its first picture is on screen.
//
// usage: bench_process_probe [--first-paint] [--timeout SECONDS] -- PROGRAM [ARG...]
// prints: first_paint_ms=F cpu_ms=C peak_kb=M status=S   (F only with --first-paint)
// With --first-paint the program is killed once it has drawn; otherwise the
// probe waits for it to end. Exit status 1 when the program did neither in time.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double CpuMilliseconds(const rusage& usage) {
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_process_probe [--first-paint] [--timeout SECONDS] -- PROGRAM "
                 "[ARG...]\n");
    return 2;
}

// Watches every top-level window of the display from its creation, so that
// no drawing between mapping and our noticing it is missed.
// Windows come and go while a program starts; a damage of one that is gone
// is no error worth stopping for.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

class TPaintWatcher {
public:
    bool Open() {
        XSetErrorHandler(IgnoreXError);
        FDisplay = XOpenDisplay(nullptr);
        if (FDisplay == nullptr) {
            std::fprintf(stderr, "bench_process_probe: cannot open the display\n");
            return false;
        }
        int errorBase = 0;
        if (!XDamageQueryExtension(FDisplay, &FDamageEvent, &errorBase)) {
            std::fprintf(stderr, "bench_process_probe: the X server has no damage extension\n");
            return false;
        }
        XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
        XSync(FDisplay, False);
        return true;
    }

    ~TPaintWatcher() {
        if (FDisplay != nullptr)
            XCloseDisplay(FDisplay);
    }

    int Fd() const { return ConnectionNumber(FDisplay); }

    // Handles pending events; true once a mapped window has been drawn into.
    bool Drawn() {
        while (XPending(FDisplay) > 0) {
            XEvent event;
            XNextEvent(FDisplay, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(FDisplay, event.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (event.type == MapNotify) {
                FMapped.insert(event.xmap.window);
            } else if (event.type == FDamageEvent + XDamageNotify) {
                const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
                XDamageSubtract(FDisplay, damage.damage, None, None);
                if (FMapped.count(damage.drawable) != 0)
                    return true;
            }
        }
        XFlush(FDisplay);
        return false;
    }

private:
    Display* FDisplay = nullptr;
    int FDamageEvent = 0;
    std::set<Window> FMapped;
};

} // namespace

int main(int argc, char** argv) {
    bool firstPaint = false;
    double timeoutSeconds = 60;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--first-paint") == 0)
            firstPaint = true;
        else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeoutSeconds = std::atof(argv[++i]);
        else
            return Usage();
    }
    if (i + 1 >= argc)
        return Usage();
    char** program = argv + i + 1;

    TPaintWatcher watcher;
    if (firstPaint && !watcher.Open())
        return 1;

    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (const int error = posix_spawnp(&pid, program[0], nullptr, nullptr, program, environ)) {
        std::fprintf(stderr, "bench_process_probe: cannot start %s: %s\n", program[0],
                     std::strerror(error));
        return 1;
    }

    double paintMs = -1;
    int status = 0;
    rusage usage{};
    bool ended = false;
    while (!ended) {
        if (MillisecondsSince(start) > timeoutSeconds * 1000)
            break;
        if (firstPaint && watcher.Drawn()) {
            paintMs = MillisecondsSince(start);
            kill(pid, SIGKILL);
            break;
        }
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            ended = true;
            break;
        }
        // Woken by the display, or every few milliseconds to see whether the program ended.
        pollfd fd{firstPaint ? watcher.Fd() : -1, POLLIN, 0};
        poll(&fd, 1, 2);
    }
    if (!ended) {
        if (paintMs < 0)
            kill(pid, SIGKILL);
        while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }

    const bool ok = firstPaint ? paintMs >= 0 : ended;
    if (firstPaint)
        std::printf("first_paint_ms=%.1f ", paintMs);
    std::printf("cpu_ms=%.1f peak_kb=%ld status=%d\n", CpuMilliseconds(usage), usage.ru_maxrss,
                ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (!ok)
        std::fprintf(stderr, "bench_process_probe: %s did not %s in time\n", program[0],
                     firstPaint ? "draw" : "end");
    return ok ? 0 : 1;
}
