/*
 * Tests HttpGetText, HttpDownloadFile and UrlFileName against a loopback HTTP server whose routes
 * the fixture registers before each test. The routes serve plain text, an error page, empty
 * bodies, a body with a zero byte, redirects, a transfer cut short, and bodies over the size caps.
 * Each test checks two things: the boolean result, and what is left behind afterwards. A failure
 * must leave the text empty and put no file in the temporary folder. Downloads that must be
 * killed, or that must fail while writing, run in a separate process, because libcurl may not be
 * used in a forked copy of a process that has threads.
 */
#include "data/FunctionsHttp.h"

#include "platform/rtl/Exceptions.h"
#include "support/HostileHandlers.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so that posix_spawn can hand the download child this process's environment as it
// stands.
extern char** environ;

using namespace lurvika;

namespace {

// Three blocks: a whole one, one with a zero byte as its tenth byte, a whole one.
std::string ZeroInSecondBlock() {
    // The first block is 1024 'a'. The second is "123456789", the zero at offset 9, then 1014 'x',
    // which makes 1024 bytes. The last part is 1024 'c' and "end", so the whole body is 3075
    // bytes.
    return std::string(1024, 'a') + "123456789" + '\0' + std::string(1014, 'x') +
           std::string(1024, 'c') + "end";
}

// Each test gets a fresh server and a fresh temporary folder. FDir's Listing is how the tests see
// leftover files.
class FunctionsHttpTest : public testing::Test {
protected:
    void SetUp() override {
        auto& s = FServer.Server();
        s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            // Mixes \n, \t and \r\n, so any conversion of line ends or tabs in the text would
            // change the compared string.
            res.set_content("line1\n\tline2\r\n", "text/plain");
        });
        s.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
            // A 404 that still carries a body: the tests require the status to decide failure, not
            // whether bytes arrived.
            res.status = 404;
            res.set_content("<html>Not Found</html>", "text/html");
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("", "text/plain");
        });
        s.Get("/zero", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(ZeroInSecondBlock(), "application/octet-stream");
        });
        s.Get("/moved.png", [](const httplib::Request&, httplib::Response& res) {
            // Points a .png path at the text page, so the redirect test shows that the final
            // answer decides, not the first URL.
            res.set_redirect("/page.html");
        });
        s.Get("/moved-to-missing.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/missing.png");
        });
        ServeCutOffBody(s, "/cut.png");
        // The route path holds a literal blank. The test shows that both the raw blank and its %20
        // form reach this route.
        s.Get("/my pics/logo.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("with a blank", "image/png");
        });
        s.Get("/big.png", [](const httplib::Request&, httplib::Response& res) {
            // 200,000 bytes, far past the 10,000-byte file size limit that the write-failure child
            // sets on itself.
            res.set_content(std::string(200'000, 'b'), "image/png");
        });
        s.Get("/endless.png", hostile::Endless(FServer, "image/png"));
        s.Get("/endless.xml", hostile::Endless(FServer, "text/xml"));
        s.Get("/document-over-cap", [](const httplib::Request&, httplib::Response& res) {
            // One byte past kHttpTextMaxBytes, next to the route below that serves exactly the
            // cap. Together they pin the cap as inclusive.
            res.set_content(std::string(kHttpTextMaxBytes + 1, 'd'), "text/xml");
        });
        s.Get("/document-at-cap", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(kHttpTextMaxBytes, 'd'), "text/xml");
        });
        // Started only after every route is registered.
        FServer.Start();
    }

    LoopbackServer FServer;
    TempDir FDir;
};

TEST_F(FunctionsHttpTest, TextKeepsLineEndsAndTabs) {
    // Preset to "stale" so the test can tell whether a failure clears the text or leaves it as it
    // was.
    AnsiString text = "stale";
    EXPECT_TRUE(HttpGetText(FServer.Url("/page.html"), text));
    EXPECT_EQ(text, "line1\n\tline2\r\n");
}

TEST_F(FunctionsHttpTest, ErrorAnswerIsNoSuccess) {
    AnsiString text = "stale";
    EXPECT_FALSE(HttpGetText(FServer.Url("/missing.png"), text));
    // Neither "stale" nor the 404 page body survives: a failed fetch empties the text.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(HttpDownloadFile(FServer.Url("/missing.png"), FDir.File("missing.png")));
    // A failed download leaves neither a partial file nor an empty one.
    EXPECT_EQ(FDir.Listing(), "");
}

TEST_F(FunctionsHttpTest, RedirectsAreFollowedAndTheFinalAnswerCounts) {
    AnsiString text;
    EXPECT_TRUE(HttpGetText(FServer.Url("/moved.png"), text));
    EXPECT_EQ(text, "line1\n\tline2\r\n");
    // The redirect ends at the 404 route, so both calls fail even though the first answer was a
    // redirect.
    EXPECT_FALSE(HttpGetText(FServer.Url("/moved-to-missing.png"), text));
    EXPECT_FALSE(HttpDownloadFile(FServer.Url("/moved-to-missing.png"), FDir.File("m.png")));
    EXPECT_TRUE(HttpDownloadFile(FServer.Url("/moved.png"), FDir.File("moved.png")));
    // Only moved.png exists; the failed m.png download left nothing behind.
    EXPECT_EQ(FDir.Listing(), "moved.png");
}

TEST_F(FunctionsHttpTest, UrlWithABlankIsFetchedAsWritten) {
    AnsiString text;
    EXPECT_TRUE(HttpGetText(FServer.Url("/my pics/logo.png"), text));
    EXPECT_EQ(text, "with a blank");
    // The percent-encoded form reaches the same route as the literal blank.
    EXPECT_TRUE(HttpGetText(FServer.Url("/my%20pics/logo.png"), text));
}

TEST_F(FunctionsHttpTest, EmptyBodyIsAnEmptyTextAndAnEmptyFile) {
    AnsiString text = "stale";
    EXPECT_TRUE(HttpGetText(FServer.Url("/empty"), text));
    // An empty 200 body counts as success, and the text becomes empty rather than staying "stale".
    EXPECT_EQ(text, "");
    EXPECT_TRUE(HttpDownloadFile(FServer.Url("/empty"), FDir.File("empty.png")));
    // Unlike a failure, an empty body still creates the target file, with zero bytes in it.
    EXPECT_EQ(FDir.Listing(), "empty.png");
    EXPECT_EQ(ReadFile(FDir.File("empty.png")), "");
}

TEST_F(FunctionsHttpTest, ZeroByteCutsTheTextOnlyToTheEndOfItsBlock) {
    AnsiString text;
    EXPECT_TRUE(HttpGetText(FServer.Url("/zero"), text));
    // Expects 1024 + 9 + 1024 + 3 = 2060 characters. The 1014 'x' after the zero are dropped, and
    // the text resumes with the 'c' block.
    EXPECT_EQ(text, std::string(1024, 'a') + "123456789" + std::string(1024, 'c') + "end");
    EXPECT_TRUE(HttpDownloadFile(FServer.Url("/zero"), FDir.File("zero.bin")));
    // The file download keeps all 3075 bytes, the zero and the 'x' run included.
    EXPECT_EQ(ReadFile(FDir.File("zero.bin")), ZeroInSecondBlock());
}

TEST_F(FunctionsHttpTest, ClosedPortGivesFalseAndNoFile) {
    const std::string url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/a.png";
    AnsiString text = "stale";
    EXPECT_FALSE(HttpGetText(url, text));
    // Even with no HTTP answer at all, the text is cleared and, below, no file is made.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(HttpDownloadFile(url, FDir.File("a.png")));
    EXPECT_EQ(FDir.Listing(), "");
}

TEST_F(FunctionsHttpTest, TransferCutShortLeavesNoFile) {
    const std::string target = FDir.File("cut.png");
    EXPECT_FALSE(HttpDownloadFile(FServer.Url("/cut.png"), target));
    EXPECT_EQ(FDir.Listing(), "");
    AnsiString text = "stale";
    EXPECT_FALSE(HttpGetText(FServer.Url("/cut.png"), text));
    EXPECT_EQ(text, "");
}

TEST_F(FunctionsHttpTest, DocumentOverItsCapIsAFailedTransfer) {
    // whole says whether the fetch should succeed with exactly kHttpTextMaxBytes bytes or fail as
    // too large.
    struct {
        const char* path;
        bool whole;
    } const cases[] = {
        {"/endless.xml", false},
        {"/document-over-cap", false},
        {"/document-at-cap", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        AnsiString text = "stale";
        TTransferResult outcome;
        EXPECT_EQ(HttpGetText(FServer.Url(c.path), text, &outcome), c.whole);
        // On failure the text is emptied, so its size is 0; at the cap it holds all
        // kHttpTextMaxBytes bytes.
        EXPECT_EQ(text.size(), c.whole ? kHttpTextMaxBytes : 0u);
        EXPECT_EQ(outcome.Failure,
                  c.whole ? TTransferFailure::tfNone : TTransferFailure::tfTooLarge);
    }
}

TEST_F(FunctionsHttpTest, EndlessPictureIsAbortedAtItsCapAndLeavesNoFile) {
    TTransferResult outcome;
    // The outcome out-parameter reports the failure kind and the bytes received.
    EXPECT_FALSE(HttpDownloadFile(FServer.Url("/endless.png"), FDir.File("endless.png"), &outcome));
    EXPECT_EQ(outcome.Failure, TTransferFailure::tfTooLarge);
    // Bytes never exceeds kHttpDownloadMaxBytes, so the transfer is stopped at or before the cap
    // rather than after the body ends.
    EXPECT_LE(outcome.Bytes, kHttpDownloadMaxBytes);
    EXPECT_EQ(FDir.Listing(), "");
}

TEST_F(FunctionsHttpTest, CheckSeesTheWholeFileAndARefusalLeavesWhatWasThere) {
    // A file with other content already sits at the target, and a refused download must not
    // replace it.
    const std::string target = FDir.Write("zero.bin", "an administrator's file");
    std::string seen;
    const auto refuse = [&seen](const std::string& path, const AnsiString& name) {
        seen = ReadFile(path);
        return name.ends_with(".png");
    };
    TTransferResult outcome;
    // The target is named zero.bin, so the check refuses it and the download fails as tfRejected.
    EXPECT_FALSE(HttpDownloadFile(FServer.Url("/zero"), target, &outcome, refuse));
    EXPECT_EQ(seen, ZeroInSecondBlock());
    EXPECT_EQ(outcome.Failure, TTransferFailure::tfRejected);
    EXPECT_EQ(outcome.Reason, "the downloaded file cannot be read as \"zero.bin\"");
    EXPECT_EQ(ReadFile(target), "an administrator's file");
    // The old file is intact and it is the only entry: the downloaded data was removed, not moved
    // over the target.
    EXPECT_EQ(FDir.Listing(), "zero.bin");

    // The same check accepts a .png target, so the whole body lands there and the outcome is
    // complete.
    EXPECT_TRUE(HttpDownloadFile(FServer.Url("/zero"), FDir.File("zero.png"), &outcome, refuse));
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(ReadFile(FDir.File("zero.png")), ZeroInSecondBlock());
}

TEST_F(FunctionsHttpTest, FailedWriteRaisesAndRemovesTheTemporaryFile) {
    // Root ignores file permissions, not a file size limit: the child may
    // write 10,000 bytes of the 200,000 that the server sends.
    const std::string url = FServer.Url("/big.png");
    const std::string target = FDir.File("big.png");
    // A program of its own: forking this one, whose server thread runs,
    // and using libcurl in the copy is not safe.
    std::string program = LURVIKA_DOWNLOAD_CHILD, limit = "10000";
    // Arguments are program, URL, target path and the file size limit in bytes. The exit codes are
    // the ones spelled out in the message below.
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()),
                    const_cast<char*>(target.c_str()), limit.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must end by exiting, not by a signal, for its exit code to mean anything.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no error raised, 2: another error, 3: wrong use";
    // Even though writing failed partway, no temporary or target file remains.
    EXPECT_EQ(FDir.Listing(), "");
}

// A child that downloads, forked before the server's thread exists: a child
// of a process with threads may not use libcurl. It waits for the URL on a
// pipe, then runs `download` and exits with its result.
class DownloadingChild {
public:
    // Forks at construction and keeps the pipe's write end in the parent. The child blocks reading
    // until Go closes that end, so the URL arrives whole. If pipe or fork fails, FPid stays at or
    // below 0 and Started reports false.
    explicit DownloadingChild(const std::function<int(const std::string& url)>& download) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(fds[1]);
            std::string url;
            char c;
            while (::read(fds[0], &c, 1) == 1)
                url += c;
            // _exit returns download's result as the exit code without running the parent's
            // inherited exit handlers or static destructors.
            _exit(download(url));
        }
        ::close(fds[0]);
        FPipe = fds[1];
    }
    // Closing the pipe here lets a child still waiting for a URL read end of file. A child never
    // waited for is killed and reaped, so it leaves no zombie.
    ~DownloadingChild() {
        if (FPipe >= 0)
            ::close(FPipe);
        if (FPid > 0 && !FWaited) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    DownloadingChild(const DownloadingChild&) = delete;
    DownloadingChild& operator=(const DownloadingChild&) = delete;

    bool Started() const { return FPid > 0 && FPipe >= 0; }
    pid_t Pid() const { return FPid; }
    // Call once: closing the write end ends the child's read loop, and FPipe becomes -1 so the
    // destructor does not close it again.
    void Go(const std::string& url) {
        (void)!::write(FPipe, url.data(), url.size());
        ::close(FPipe);
        FPipe = -1;
    }
    // The wait status of the child once it has ended.
    int Wait() {
        int status = 0;
        ::waitpid(FPid, &status, 0);
        // Marks the child as reaped so the destructor neither kills nor waits for it again.
        FWaited = true;
        return status;
    }

private:
    // The child's pid in the parent; -1 until fork succeeds.
    pid_t FPid = -1;
    int FPipe = -1;
    bool FWaited = false;
};

// The size of the largest file that process `pid` holds open in `folder`,
// unnamed files included; -1 when it holds none.
long long LargestOpenFileIn(pid_t pid, const std::filesystem::path& folder) {
    long long largest = -1;
    // The error_code overloads keep the scan from throwing when the process or one of its
    // descriptors disappears mid-scan. An unreadable fd folder leaves the result at -1.
    std::error_code error;
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // An unlinked file's link text still begins with its folder's path, so such files are
        // counted too.
        if (error || !target.starts_with(folder.string() + "/"))
            continue;
        struct stat info {};
        // stat on the /proc entry follows the link to the open file itself, so st_size is its
        // current size even without a name.
        if (::stat(entry.path().c_str(), &info) == 0)
            largest = std::max<long long>(largest, info.st_size);
    }
    return largest;
}

TEST(HttpDownloadInAChild, KilledDownloadLeavesNothing) {
    TempDir dir;
    const std::string target = dir.File("pic.png");
    // The child exists before the server, so no server thread is copied by the fork.
    DownloadingChild child(
        [&target](const std::string& url) { return HttpDownloadFile(url, target) ? 0 : 1; });
    ASSERT_TRUE(child.Started());
    LoopbackServer server;
    // 100,000 bytes, then nothing until the server stops.
    server.Server().Get("/pic.png", hostile::SilentAfter(server, std::string(100'000, 'k')));
    server.Start();
    // Only now does the child get the URL and start downloading.
    child.Go(server.Url("/pic.png"));
    // Until the child has written what came, with a bound for a loaded machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LargestOpenFileIn(child.Pid(), dir.Path()) < 100'000 &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Exactly 100,000: the child has written all that came and nothing more.
    ASSERT_EQ(LargestOpenFileIn(child.Pid(), dir.Path()), 100'000);
    ::kill(child.Pid(), SIGKILL);
    const int status = child.Wait();
    // The child died by the signal, not by finishing the download.
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(dir.Listing(), "");
}

TEST(UrlFileName, TakesTheLastSegment) {
    struct {
        const char* url;
        const char* name;
    } const cases[] = {
        {"http://host/pics/logo.png", "logo.png"},
        {"http://host/pics/", ""},
        {"logo.png", "logo.png"},
        {"http://host/get.php?id=3&f=a.png", "get.php?id=3&f=a.png"},
        {"http://host/a.png#top", "a.png#top"},
        {"http://host/a\\..\\b.png", "a\\..\\b.png"},
    };
    // The cases show that the text after the last '/' is returned verbatim, query, fragment and
    // backslashes included. A trailing '/' gives "", and a string with no '/' is returned whole.
    for (const auto& c : cases)
        EXPECT_EQ(UrlFileName(c.url), c.name) << c.url;
}

} // namespace
