/*
 * Tests the launcher's process layer. It covers SplitCommandLine's Windows-style splitting and the
 * startup record and flags that RunProcess and RunProcessAndWait hand to a RecordingProcessLayer.
 * It also covers TProcessInformation's ownership of a waited-for process, and real starts of
 * lurvika_test_child through the overloads without a layer. The child writes what it observes
 * (signal state, open descriptors, its arguments, its pid) to a file that the test then reads.
 * Other checks confirm that starts leave behind no child process and no descriptor.
 */
#include "launch/FunctionsSys.h"
#include "platform/proc/ProcessCreation.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "support/RecordingProcessLayer.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace lurvika;

namespace {

// Polls up to 500 times at 10 ms, about 5 s, for text with at least `lines` newlines. With 0
// lines, any non-empty text will do; detached children write on their own time.
bool WaitForFile(const std::string& path, int lines = 1) {
    for (int i = 0; i < 500; ++i) {
        const std::string text = ReadFile(path);
        if (!text.empty() && std::count(text.begin(), text.end(), '\n') >= lines)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The test child beside this program, by name: found in the program folder.
const std::string kChild = "lurvika_test_child";

int OpenDescriptors() {
    int count = 0;
    // The count includes the descriptor the iterator itself holds open. That descriptor is there
    // on every call, so before-and-after counts still compare.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// Children of this process that still exist, zombies included.
int ChildProcesses() {
    int count = 0;
    // Each thread keeps its own children list, so all threads are summed to catch children started
    // from any of them.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream children(ReadFile((task.path() / "children").string()));
        int pid;
        while (children >> pid)
            ++count;
    }
    return count;
}

// Backslashes are literal unless they precede a quote. Before a quote, 2n backslashes give n and
// the quote toggles quoting, while 2n+1 give n and a literal quote. Inside quotes, "" gives one
// quote. Nothing is expanded: %HOME%, $HOME and ;|& stay as text.
TEST(SplitCommandLine, WindowsRules) {
    using V = std::vector<std::string>;
    struct {
        const char* line;
        const char* program;
        V args;
    } const cases[] = {
        {"prog", "prog", {}},
        {"prog a b", "prog", {"a", "b"}},
        {"  prog\ta   b  ", "prog", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -v", "C:\\Program Files\\x.exe", {"-v"}},
        {"prog \"a b\" c", "prog", {"a b", "c"}},
        {"prog a\"b c\"d", "prog", {"ab cd"}},
        {"prog C:\\dir\\ \\\\server", "prog", {"C:\\dir\\", "\\\\server"}},
        {"prog a\\\"b", "prog", {"a\"b"}},
        {"prog a\\\\\"b c\"", "prog", {"a\\b c"}},
        {"prog \"say \"\"hi\"\"\"", "prog", {"say \"hi\""}},
        {"prog \"\"", "prog", {""}},
        {"prog %HOME% $HOME ;|&", "prog", {"%HOME%", "$HOME", ";|&"}},
        {"", "", {}},
        {"\"unterminated", "unterminated", {}},
    };
    for (const auto& c : cases) {
        const TCommandLine line = SplitCommandLine(c.line);
        EXPECT_EQ(line.Program, c.program) << c.line;
        EXPECT_EQ(line.Arguments, c.args) << c.line;
    }
}

TEST(RunProcess, StartupRecordAndFlags) {
    struct {
        std::int32_t show;
        std::uint16_t arrives;
    } const cases[] = {{2, 2}, {65539, 3}, {-1, 0xFFFF}, {0, 0}, {-65536, 0}};
    for (const auto& c : cases) {
        RecordingProcessLayer layer;
        EXPECT_TRUE(RunProcess("prog %HOME%", c.show, layer));
        std::uint32_t exitCode = 99;
        EXPECT_TRUE(RunProcessAndWait("prog", c.show, exitCode, layer));
        EXPECT_EQ(exitCode, 0u);
        // Only the second, waiting start is waited for; the detached start's id is not.
        EXPECT_EQ(layer.Waited, std::vector<int>{4242}); // the waiting start only
        ASSERT_EQ(layer.Calls.size(), 2u);
        EXPECT_EQ(layer.Calls[0].CommandLine, "prog %HOME%");
        // The detached start uses CREATE_NEW_CONSOLE and the waiting one NORMAL_PRIORITY_CLASS,
        // and the command line passes through unchanged.
        EXPECT_EQ(layer.Calls[0].Flags, CREATE_NEW_CONSOLE);
        EXPECT_EQ(layer.Calls[1].Flags, NORMAL_PRIORITY_CLASS);
        for (const auto& call : layer.Calls) {
            EXPECT_EQ(call.Startup.cb, 68u);
            EXPECT_EQ(call.Startup.dwFlags, STARTF_USESHOWWINDOW);
            EXPECT_EQ(call.Startup.wShowWindow, c.arrives) << c.show;
        }
    }
}

TEST(RunProcess, FailuresByKind) {
    RecordingProcessLayer layer;
    layer.Error = ENOENT;
    // A failed detached start returns false and raises nothing.
    EXPECT_FALSE(RunProcess("missing", 1, layer)); // raises nothing
    std::uint32_t exitCode = 77;
    try {
        RunProcessAndWait("missing", 1, exitCode, layer);
        FAIL() << "no EOSError";
    } catch (const EOSError& e) {
        EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_EQ(e.Message(), "System error. Code: 2. No such file or directory");
    }
    // A start that failed leaves exitCode untouched.
    EXPECT_EQ(exitCode, 77u);
    layer.Error = 0;
    layer.ExitCode = 3;
    EXPECT_FALSE(RunProcessAndWait("prog", 1, exitCode, layer));
    // A nonzero exit makes the result false, but the code is still reported.
    EXPECT_EQ(exitCode, 3u);
    try {
        RaiseLastOSError(0);
    } catch (const EOSError& e) {
        // With code 0 the message is the generic one, carrying no code and no system text.
        EXPECT_EQ(e.Message(), "A call to an operating system function failed");
    }
}

// The owner of a waited-for process waits exactly once, by whatever path
// it is left: waited on, forgotten, moved from, or assigned over.
TEST(ProcessOwner, WaitsOnceWhateverPathItLeavesBy) {
    using Ids = std::vector<int>;
    const auto start = [](RecordingProcessLayer& layer, TProcessInformation& info) {
        ASSERT_EQ(layer.CreateProcess("prog", NORMAL_PRIORITY_CLASS, TStartupInfo{}, info), 0);
        ASSERT_TRUE(info.Owns());
    };
    RecordingProcessLayer layer;
    // Each fake start gets the next id from 4242, so Waited shows which starts were waited for,
    // and in what order.
    layer.ExitCode = 7;
    {
        TProcessInformation info;
        start(layer, info);
        EXPECT_EQ(info.Wait(), 7u);
        EXPECT_FALSE(info.Owns());
        // After one wait the owner is empty, and waiting again returns 0xFFFFFFFF without touching
        // the layer.
        EXPECT_EQ(info.Wait(), 0xFFFFFFFFu); // nothing left to wait for
    }
    EXPECT_EQ(layer.Waited, Ids{4242});
    {
        TProcessInformation forgotten;
        start(layer, forgotten);
    }
    // An owner destroyed without waiting still waits, on destruction.
    EXPECT_EQ(layer.Waited, (Ids{4242, 4243}));
    {
        TProcessInformation first;
        start(layer, first);
        TProcessInformation second(std::move(first));
        // Moving transfers the duty: only the destination waits for 4244.
        EXPECT_FALSE(first.Owns());
        EXPECT_EQ(second.ProcessId(), 4244);
    }
    EXPECT_EQ(layer.Waited, (Ids{4242, 4243, 4244}));
    {
        TProcessInformation kept, replaced;
        start(layer, replaced);
        start(layer, kept);
        replaced = std::move(kept); // 4245 is waited for here, 4246 at the end
        EXPECT_EQ(layer.Waited, (Ids{4242, 4243, 4244, 4245}));
    }
    EXPECT_EQ(layer.Waited, (Ids{4242, 4243, 4244, 4245, 4246}));
    {
        TProcessInformation detached;
        // A detached start yields an owner that owns nothing, so Waited stays at five entries.
        EXPECT_EQ(layer.CreateProcess("prog", CREATE_NEW_CONSOLE, TStartupInfo{}, detached), 0);
        EXPECT_FALSE(detached.Owns());
    }
    EXPECT_EQ(layer.Waited.size(), 5u);
}

TEST(SystemProcesses, ForgottenOwnerLeavesNoZombie) {
    {
        TSystemProcessLayer layer;
        TProcessInformation info;
        ASSERT_EQ(
            layer.CreateProcess(kChild + " exit 0", NORMAL_PRIORITY_CLASS, TStartupInfo{}, info),
            0);
        EXPECT_GT(info.ProcessId(), 0);
    }
    // Destroying the real owner reaped the child, so not even a zombie remains.
    EXPECT_EQ(ChildProcesses(), 0);
}

// Blocks and ignores signals in this process for one scope, as a launcher
// started from a shell script or a session manager may find itself, and
// restores what was there before.
class ScopedSignals {
public:
    // Sets each listed signal to be ignored and saves its old action. It then blocks them all in
    // this thread and saves the old mask.
    explicit ScopedSignals(std::initializer_list<int> signals) {
        sigset_t set;
        sigemptyset(&set);
        for (const int s : signals) {
            sigaddset(&set, s);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            struct sigaction old {};
            sigaction(s, &ignore, &old);
            FOld.emplace_back(s, old);
        }
        pthread_sigmask(SIG_BLOCK, &set, &FOldMask);
    }
    ~ScopedSignals() {
        // The mask is restored while the signals are still ignored, so any that arrived during the
        // scope are delivered and dropped rather than run under the old action.
        pthread_sigmask(SIG_SETMASK, &FOldMask, nullptr);
        for (const auto& [s, old] : FOld)
            sigaction(s, &old, nullptr);
    }
    ScopedSignals(const ScopedSignals&) = delete;
    ScopedSignals& operator=(const ScopedSignals&) = delete;

private:
    // The calling thread's mask from before the scope.
    sigset_t FOldMask{};
    // Each signal with its action from before the scope, restored one by one.
    std::vector<std::pair<int, struct sigaction>> FOld;
};

// A program started while the launcher blocks and ignores SIGINT and SIGQUIT
// must still be stoppable by them: both kinds of start reset the mask and
// the dispositions.
TEST(SystemProcesses, StartedProgramsGetDefaultSignals) {
    TempDir dir;
    const std::string waited = dir.File("waited.txt");
    const std::string detached = dir.File("detached.txt");
    {
        ScopedSignals blocked{SIGINT, SIGQUIT};
        std::uint32_t exitCode = 1;
        ASSERT_TRUE(RunProcessAndWait(kChild + " signals " + waited, 1, exitCode));
        ASSERT_TRUE(RunProcess(kChild + " signals " + detached, 1));
        // The detached child writes on its own, so the test waits for both lines before the signal
        // state is restored.
        ASSERT_TRUE(WaitForFile(detached, 2));
    }
    // Each signal arrived neither blocked nor ignored in either child.
    const std::string expected = "INT blocked 0 ignored 0\nQUIT blocked 0 ignored 0\n";
    EXPECT_EQ(ReadFile(waited), expected);
    EXPECT_EQ(ReadFile(detached), expected);
}

// Whatever the launcher holds open, a started program gets standard input,
// output and error only; the descriptors taken first push the detached
// start's report pipe above 3, past a gap that must be closed too.
TEST(SystemProcesses, StartedProgramsInheritNoOtherDescriptor) {
    TempDir dir;
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        // None of these are close-on-exec, so only the start code's own closing keeps them from
        // the child.
        held.push_back(::open("/dev/null", O_RDONLY)); // not close-on-exec
        ASSERT_GE(held.back(), 0);
    }
    const std::string waited = dir.File("waited.txt");
    const std::string detached = dir.File("detached.txt");
    std::uint32_t exitCode = 1;
    EXPECT_TRUE(RunProcessAndWait(kChild + " fds " + waited, 1, exitCode));
    EXPECT_TRUE(RunProcess(kChild + " fds " + detached, 1));
    for (const int fd : held)
        ::close(fd);
    const auto exists = [](const std::string& path) {
        for (int i = 0; i < 500 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(path);
    };
    ASSERT_TRUE(exists(waited));
    ASSERT_TRUE(exists(detached));
    // The child lists descriptors other than 0 to 2; empty means it inherited none.
    EXPECT_EQ(ReadFile(waited), "");
    EXPECT_EQ(ReadFile(detached), "");
}

TEST(SystemProcesses, ExitCodes) {
    struct {
        std::string command;
        std::uint32_t code;
    } const cases[] = {
        {kChild + " exit 0", 0},
        {kChild + " exit 3", 3},
        {kChild + " kill", 128 + SIGKILL},
        {"\"" + ProgramFolder() + "/" + kChild + "\" exit 4", 4},
        {DriveForm(ProgramFolder()) + "\\" + kChild + " exit 5", 5},
    };
    for (const auto& c : cases) {
        std::uint32_t exitCode = 99;
        // The call returns true only for exit code 0, but the code is stored in every case.
        EXPECT_EQ(RunProcessAndWait(c.command, 1, exitCode), c.code == 0) << c.command;
        EXPECT_EQ(exitCode, c.code) << c.command;
    }
}

TEST(SystemProcesses, ProgramsThatCannotRun) {
    TempDir dir;
    dir.Write("not-executable", "#!/bin/sh\n");
    struct {
        std::string command;
        int error;
    } const cases[] = {
        {"lurvika-no-such-program", ENOENT},
        {"", ENOENT},
        {"   ", ENOENT},
        {"C:\\Tools\\editor.exe", ENOENT},
        {dir.File("not-executable"), EACCES},
        {dir.Path().string(), EACCES},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(RunProcess(c.command, 1)) << c.command;
        std::uint32_t exitCode = 0;
        try {
            RunProcessAndWait(c.command, 1, exitCode);
            ADD_FAILURE() << "no EOSError for '" << c.command << "'";
        } catch (const EOSError& e) {
            EXPECT_EQ(e.ErrorCode(), static_cast<std::uint32_t>(c.error)) << c.command;
            // The message carries the system's text for the same errno.
            EXPECT_NE(e.Message().find(std::strerror(c.error)), std::string::npos) << e.Message();
        }
    }
}

TEST(SystemProcesses, CommandLineReachesTheProgramUnchanged) {
    TempDir dir;
    const std::string out = dir.File("args.txt");
    std::uint32_t exitCode = 1;
    ASSERT_TRUE(
        RunProcessAndWait(kChild + " write " + out + " %HOME% \"two words\" $HOME;|", 1, exitCode));
    // One argument per line. The quotes grouped "two words", and the shell-like characters arrived
    // literally, so no shell stood between.
    EXPECT_EQ(ReadFile(out), "%HOME%\ntwo words\n$HOME;|\n");
}

TEST(SystemProcesses, DetachedStartsRunTwice) {
    TempDir dir;
    const std::string out = dir.File("starts.txt");
    EXPECT_TRUE(RunProcess(kChild + " append " + out, 2));
    EXPECT_TRUE(RunProcess(kChild + " append " + out, 2));
    EXPECT_TRUE(WaitForFile(out, 2));
    const std::string text = ReadFile(out);
    // Both detached starts ran, each adding one line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(SystemProcesses, ManyStartsLeaveNoChildAndNoDescriptor) {
    const int descriptors = OpenDescriptors();
    // 200 rounds of two starts each, 400 in all, so even a leak of one descriptor per start would
    // show.
    for (int i = 0; i < 200; ++i) {
        std::uint32_t exitCode = 1;
        ASSERT_TRUE(RunProcessAndWait(kChild + " exit 0", 1, exitCode));
        ASSERT_TRUE(RunProcess(kChild + " exit 0", 1));
    }
    EXPECT_EQ(OpenDescriptors(), descriptors);
    // Detached starts also leave no child of this process behind.
    EXPECT_EQ(ChildProcesses(), 0);
    std::printf("after 400 starts: %d open descriptors (%d before), %d child processes\n",
                OpenDescriptors(), descriptors, ChildProcesses());
}

TEST(SystemProcesses, DetachedProgramOutlivesTheLauncher) {
    TempDir dir;
    const std::string pidFile = dir.File("pid");
    // A stand-in launcher: starts the program detached, then exits.
    const pid_t launcher = fork();
    ASSERT_GE(launcher, 0);
    if (launcher == 0)
        _exit(RunProcess(kChild + " sleep 5000 " + pidFile, 1) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(WaitForFile(pidFile, 0));
    // The program wrote its own pid, which the checks below test for life and session.
    const pid_t program = std::stoi(ReadFile(pidFile));
    EXPECT_EQ(kill(program, 0), 0) << "the program ended with its launcher";
    EXPECT_NE(getsid(program), getsid(0)) << "the program shares the launcher's session";
    // Killed here so that the long sleep does not outlive the test.
    kill(program, SIGKILL);
}

} // namespace
