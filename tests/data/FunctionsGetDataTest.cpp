/*
 * Tests for locating and loading data. GetLocationKind classifies a location, and ResolveResource
 * turns a picture location into a local path, downloading HTTP pictures into a cache folder once.
 * LoadText reads one file or HTTP text. LoadConfiguration tries primary then backup in rounds of
 * attempts, with pauses, a time budget and a default location. Its tests inject a loader and a
 * sleeper, so call order, pauses and elapsed time can be checked without transfers or waiting. The
 * other tests use real files, a loopback server and temporary folders.
 */
#include "data/FunctionsGetData.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Sleeper.h"
#include "support/LoopbackServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace lurvika;

namespace {

// A folder beside the test program, for locations relative to the program folder.
class ProgramSubfolder {
public:
    // The process id in the name keeps concurrently running copies of the test from sharing one
    // folder.
    ProgramSubfolder() : FName("lurvika-rel-" + std::to_string(getpid())) {
        std::filesystem::create_directory(Host());
    }
    ~ProgramSubfolder() {
        // The error_code overload keeps a failed cleanup from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Host(), ignored);
    }
    const std::string& Name() const { return FName; }
    std::filesystem::path Host() const { return std::filesystem::path(ProgramFolder()) / FName; }
    void Write(const std::string& name, const std::string& content) const {
        std::ofstream(Host() / name, std::ios::binary) << content;
    }

private:
    std::string FName;
};

// Only a letter, a colon and a backslash make a drive path. The http:, https: and ftp: prefixes
// match in any case and need nothing after the colon. A leading space or any other scheme makes
// the location relative.
TEST(GetLocationKind, Forms) {
    struct {
        const char* location;
        TLocationKind kind;
    } const cases[] = {
        {"", TLocationKind::lkRelative},
        {"pics\\logo.png", TLocationKind::lkRelative},
        {"\\pics\\logo.png", TLocationKind::lkRelative},
        {"c:\\pics\\logo.png", TLocationKind::lkDrive},
        {"Z:\\srv\\x.xml", TLocationKind::lkDrive},
        {"c:/pics/logo.png", TLocationKind::lkRelative},
        {"c:", TLocationKind::lkRelative},
        {"1:\\x", TLocationKind::lkRelative},
        {"\\\\server\\share\\x.xml", TLocationKind::lkUnc},
        {"http://127.0.0.1/x", TLocationKind::lkHttp},
        {"HtTp:x", TLocationKind::lkHttp},
        {"https://127.0.0.1/x", TLocationKind::lkHttps},
        {"ftp://127.0.0.1/x", TLocationKind::lkFtp},
        {" http://127.0.0.1/x", TLocationKind::lkRelative},
        {"file:///etc/x", TLocationKind::lkRelative},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetLocationKind(c.location), c.kind) << c.location;
    // The numeric values are checked too, so renumbering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(TLocationKind::lkRelative), 1);
    EXPECT_EQ(static_cast<int>(TLocationKind::lkFtp), 6);
}

// Relative locations, with or without one leading backslash, are joined to ProgramFolder with a
// backslash, and drive locations are kept as written. The location is rewritten even when the
// result is false, and a folder or an empty location does not count as found.
TEST(ResolveResource, LocalLocations) {
    ProgramSubfolder sub;
    sub.Write("logo.png", "png");
    TempDir dir;
    dir.Write("abs.png", "png");
    std::filesystem::create_directory(dir.Path() / "folder.png");
    const std::string program = ProgramFolder();
    const std::string rel = sub.Name() + "\\logo.png";
    struct {
        std::string location;
        bool found;
        std::string resolved;
    } const cases[] = {
        {rel, true, program + "\\" + rel},
        {"\\" + rel, true, program + "\\" + rel},
        {sub.Name() + "\\missing.png", false, program + "\\" + sub.Name() + "\\missing.png"},
        {"", false, program + "\\"},
        {dir.DriveForm() + "\\abs.png", true, dir.DriveForm() + "\\abs.png"},
        {dir.DriveForm() + "\\folder.png", false, dir.DriveForm() + "\\folder.png"},
        {"c" + dir.DriveForm().substr(1) + "\\abs.png", false,
         "c" + dir.DriveForm().substr(1) + "\\abs.png"},
    };
    // The last case swaps in the drive letter c, which names no folder, so the file is not found
    // though it exists under DriveForm.
    for (const auto& c : cases) {
        AnsiString location = c.location;
        EXPECT_EQ(ResolveResource(location, ""), c.found) << c.location;
        EXPECT_EQ(location, c.resolved) << c.location;
    }
}

class ResolveHttpTest : public testing::Test {
protected:
    void SetUp() override {
        FServer.Server().Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/pics/logo.png")
                res.set_content("PNGDATA", "image/png");
            else
                res.status = 404;
        });
        FServer.Start();
    }
    LoopbackServer FServer;
    TempDir FCache;
};

// The variable reference is expanded before use. The picture is stored in the cache under the last
// path segment, and the location is rewritten to that file.
TEST_F(ResolveHttpTest, DownloadsOnceAndThenServesFromTheCache) {
    ScopedEnv var("LURVIKA_PIC_URL", FServer.Url("/pics/logo.png"));
    AnsiString location = "%LURVIKA_PIC_URL%";
    ASSERT_TRUE(ResolveResource(location, FCache.Path().string()));
    EXPECT_EQ(location, FCache.Path().string() + "\\logo.png");
    EXPECT_EQ(FServer.Requests(), 1);
    EXPECT_EQ(FCache.Listing(), "logo.png");

    location = FServer.Url("/pics/logo.png");
    EXPECT_TRUE(ResolveResource(location, FCache.Path().string()));
    // The second call, with the URL written directly, finds logo.png in the cache and sends no
    // request.
    EXPECT_EQ(FServer.Requests(), 1); // taken from the cache
}

// A cached file is used without contacting the server, whatever its content. Any request to the
// closed port would fail. The cache folder is given in drive form, and the result keeps that form.
TEST_F(ResolveHttpTest, CachedFileNeedsNoServer) {
    FCache.Write("logo.png", "old but cached");
    const std::string url =
        "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/pics/logo.png";
    AnsiString location = url;
    EXPECT_TRUE(ResolveResource(location, FCache.DriveForm()));
    EXPECT_EQ(location, FCache.DriveForm() + "\\logo.png");
}

TEST_F(ResolveHttpTest, FailedDownloadGivesFalseWithTheCachePath) {
    AnsiString location = FServer.Url("/pics/gone.png");
    // A trailing backslash on the cache folder is not doubled, giving cache\gone.png. After a
    // failed download the location still becomes that cache path, and no partial file remains.
    EXPECT_FALSE(ResolveResource(location, FCache.Path().string() + "\\"));
    EXPECT_EQ(location, FCache.Path().string() + "\\gone.png");
    EXPECT_EQ(FCache.Listing(), "");
}

// The cache name is everything after the URL's last slash. Names that would not stay a plain file
// in the cache (".." and ".", or ones containing backslashes or a drive colon) are refused before
// any request. HTTPS and FTP URLs are left unchanged, and nothing is requested or written in any
// case.
TEST_F(ResolveHttpTest, UnsafeNamesAndOtherSchemesTransferNothing) {
    const std::string port = std::to_string(FServer.Port());
    const std::string cache = FCache.Path().string();
    struct {
        std::string location;
        std::string resolved;
    } const cases[] = {
        {"http://127.0.0.1:" + port + "/..", cache + "\\.."},
        {"http://127.0.0.1:" + port + "/.", cache + "\\."},
        {"http://127.0.0.1:" + port + "/x\\..\\..\\evil.png", cache + "\\x\\..\\..\\evil.png"},
        {"http://127.0.0.1:" + port + "/c:evil.png", cache + "\\c:evil.png"},
        {"https://127.0.0.1:" + port + "/pics/logo.png",
         "https://127.0.0.1:" + port + "/pics/logo.png"},
        {"ftp://127.0.0.1:" + port + "/pics/logo.png",
         "ftp://127.0.0.1:" + port + "/pics/logo.png"},
    };
    for (const auto& c : cases) {
        AnsiString location = c.location;
        EXPECT_FALSE(ResolveResource(location, cache)) << c.location;
        EXPECT_EQ(location, c.resolved) << c.location;
    }
    EXPECT_EQ(FServer.Requests(), 0);
    EXPECT_EQ(FCache.Listing(), "");
}

// File texts lose every line feed and tab but keep carriage returns, and are appended to what text
// already holds. The suffix is ignored for files. For example, "<A>\r\n\t<B>x\ty</B>\r\n</A>\n"
// appended to "kept:" gives "kept:<A>\r<B>xy</B>\r</A>".
TEST(LoadText, FileTextsLoseLineFeedsAndTabs) {
    TempDir dir;
    dir.Write("skin.xml", "<A>\r\n\t<B>x\ty</B>\r\n</A>\n");
    AnsiString text = "kept:";
    EXPECT_TRUE(LoadText(dir.DriveForm() + "\\skin.xml", "?ignored", text));
    EXPECT_EQ(text, "kept:<A>\r<B>xy</B>\r</A>");

    ProgramSubfolder sub;
    sub.Write("rel.xml", "a\tb\nc");
    text.clear();
    EXPECT_TRUE(LoadText(sub.Name() + "\\rel.xml", "", text));
    EXPECT_EQ(text, "abc");

    text = "untouched";
    // A failed load, whether a missing file or an HTTPS or FTP URL, leaves text as it was.
    EXPECT_FALSE(LoadText(dir.DriveForm() + "\\missing.xml", "", text));
    EXPECT_FALSE(LoadText("https://127.0.0.1:1/skin.xml", "", text));
    EXPECT_FALSE(LoadText("ftp://127.0.0.1:1/skin.xml", "", text));
    EXPECT_EQ(text, "untouched");
}

// HTTP texts replace what text held and keep CR LF and tabs as sent. The suffix is appended to the
// URL, so "?lab=7" reaches the handler as the query parameter lab.
TEST(LoadText, HttpTextsKeepLineEndsAndTakeTheSuffix) {
    LoopbackServer server;
    server.Server().Get("/skin.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<A>\r\n\t" + req.get_param_value("lab") + "</A>\n", "text/xml");
    });
    server.Start();
    AnsiString text = "emptied first";
    EXPECT_TRUE(LoadText(server.Url("/skin.php"), "?lab=7", text));
    EXPECT_EQ(text, "<A>\r\n\t7</A>\n");
}

// Records every location it is asked for and succeeds for one of them.
struct RecordingLoader {
    std::vector<std::string> Calls;
    std::string Succeeds; // the location that loads; none when empty
    // The attempt from which Succeeds starts to load; earlier attempts fail even for that
    // location.
    int SucceedFromAttempt = 1;

    TTextLoader Loader() {
        return [this](const AnsiString& location, const AnsiString&, AnsiString& text) {
            Calls.push_back(location);
            if (location != Succeeds)
                return false;
            // This relies on two calls per attempt. With Calls.size() after the push, calls 1 and
            // 2 give (1+1)/2 = 1 and (2+1)/2 = 1, and calls 3 and 4 give 2.
            const int attempt = static_cast<int>((Calls.size() + 1) / 2);
            if (attempt < SucceedFromAttempt)
                return false;
            text = "loaded from " + location;
            return true;
        };
    }
};

struct CountingSleeper : TSleeper {
    std::vector<std::uint32_t> Pauses;
    // Records each pause instead of waiting.
    void Sleep(std::uint32_t ms) override { Pauses.push_back(ms); }
};

// Each attempt loads primary then backup, replacing an empty one with the default "D". Retry count
// 3 gives four attempts, 1 gives two, 0 one, and -1 none. A failed attempt is followed by a 100 ms
// pause, the last one included. Text ends as the loaded text on success and empty otherwise, even
// when nothing was loaded.
TEST(LoadConfiguration, RetrievalOrder) {
    using V = std::vector<std::string>;
    struct {
        const char* name;
        std::string primary, backup;
        int retryCount;
        std::string succeeds;
        int fromAttempt;
        V calls;
        int pauses;
        bool result;
    } const cases[] = {
        {"no options", "", "", 3, "", 1, V{"D", "D", "D", "D", "D", "D", "D", "D"}, 4, false},
        {"primary only", "P", "", 3, "", 1, V{"P", "D", "P", "D", "P", "D", "P", "D"}, 4, false},
        {"backup only", "", "B", 1, "", 1, V{"D", "B", "D", "B"}, 2, false},
        {"both", "P", "B", 3, "", 1, V{"P", "B", "P", "B", "P", "B", "P", "B"}, 4, false},
        {"primary at once", "P", "B", 3, "P", 1, V{"P"}, 0, true},
        {"backup in second attempt", "P", "B", 3, "B", 2, V{"P", "B", "P", "B"}, 1, true},
        {"default stands in", "", "B", 3, "D", 1, V{"D"}, 0, true},
        {"retry count 0", "P", "B", 0, "", 1, V{"P", "B"}, 1, false},
        {"retry count -1", "P", "B", -1, "P", 1, V{}, 0, false},
    };
    for (const auto& c : cases) {
        RecordingLoader loader{{}, c.succeeds, c.fromAttempt};
        CountingSleeper sleeper;
        AnsiString text = "stale";
        const bool result = LoadConfiguration(c.primary, c.backup, "D", "", c.retryCount, 100, text,
                                              loader.Loader(), sleeper);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(loader.Calls, c.calls) << c.name;
        EXPECT_EQ(sleeper.Pauses, std::vector<std::uint32_t>(c.pauses, 100)) << c.name;
        EXPECT_EQ(text, c.result ? "loaded from " + c.succeeds : "") << c.name;
    }
}

// A clock that moves only when told: each load takes `LoadTime`, each pause
// its own length.
struct VirtualClockSleeper : TSleeper {
    std::chrono::steady_clock::time_point Time{};
    std::vector<std::uint32_t> Pauses;
    void Sleep(std::uint32_t ms) override {
        Pauses.push_back(ms);
        Time += std::chrono::milliseconds(ms);
    }
    // The test relies on LoadConfiguration reading time through Now. Loads advance Time through
    // the loader and pauses advance it through Sleep.
    std::chrono::steady_clock::time_point Now() const override { return Time; }
};

TEST(LoadConfiguration, BudgetEndsTheRetrieval) {
    using namespace std::chrono_literals;
    using V = std::vector<std::string>;
    struct {
        const char* name;
        std::chrono::milliseconds loadTime;
        V calls;
        int pauses;
    } const cases[] = {
        // Quick failures: every attempt is made.
        {"quick", 2s, V{"P", "B", "P", "B", "P", "B", "P", "B"}, 4},
        // Transfers that run to their deadline: the third ends past 5 minutes.
        {"to the deadline", 120s, V{"P", "B", "P"}, 1},
        // The budget runs out with the first attempt: no pause after it.
        {"spent by the first attempt", 150s, V{"P", "B"}, 0},
        // Spent by the primary alone: the backup is not begun.
        {"spent by the primary", 310s, V{"P"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClockSleeper sleeper;
        std::vector<std::string> calls;
        const TTextLoader slowFailure = [&](const AnsiString& location, const AnsiString&,
                                            AnsiString&) {
            calls.push_back(location);
            sleeper.Time += c.loadTime;
            return false;
        };
        AnsiString text;
        EXPECT_FALSE(LoadConfiguration("P", "B", "D", "", 3, 100, text, slowFailure, sleeper));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(sleeper.Pauses.size(), static_cast<std::size_t>(c.pauses));
    }
}

// The read error is not treated as a failed attempt: the exception leaves LoadConfiguration even
// though a readable backup exists.
TEST(LoadConfiguration, UnreadableFileEndsTheRetrieval) {
    TempDir dir;
    dir.Write("backup.xml", "<MASTER/>");
    AnsiString text;
    // A file that exists and whose read fails whatever the user's rights.
    try {
        LoadConfiguration("Z:\\proc\\self\\mem", dir.DriveForm() + "\\backup.xml", "D", "", 3, 0,
                          text);
        FAIL() << "no EInOutError";
    } catch (const EInOutError& e) {
        EXPECT_NE(e.Message().find("Input/output error"), std::string::npos) << e.Message();
    }
}

// An existing empty file counts as loaded: the result is true with an empty text, and the backup
// is not used.
TEST(LoadConfiguration, EmptyFileIsASuccess) {
    TempDir dir;
    dir.Write("empty.xml", "");
    dir.Write("backup.xml", "<MASTER/>");
    AnsiString text = "stale";
    EXPECT_TRUE(LoadConfiguration(dir.DriveForm() + "\\empty.xml", dir.DriveForm() + "\\backup.xml",
                                  "D", "", 3, 0, text));
    EXPECT_EQ(text, "");
}

// A 500 answer with a body is a failure, not a text, so the backup is tried in the same attempt
// and its text is returned.
TEST(LoadConfiguration, ErrorAnswerGivesTheBackupItsTurn) {
    LoopbackServer server;
    server.Server().Get("/primary.xml", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html>error</html>", "text/html");
    });
    server.Server().Get("/backup.xml", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<MASTER/>", "text/xml");
    });
    server.Start();
    AnsiString text;
    EXPECT_TRUE(LoadConfiguration(server.Url("/primary.xml"), server.Url("/backup.xml"), "D", "", 3,
                                  0, text));
    EXPECT_EQ(text, "<MASTER/>");
}

TEST(DefaultConfigUrl, TestBuildUsesALoopbackAddress) {
    // Built-in location of a test build: nothing may reach beyond this machine.
    EXPECT_STREQ(DefaultConfigUrl, LURVIKA_TEST_DEFAULT_CONFIG_URL);
    EXPECT_EQ(std::string(DefaultConfigUrl).rfind("http://127.", 0), 0u)
        << "configure the test build with -DLURVIKA_DEFAULT_CONFIG_URL=http://127.0.0.1:9/...";
}

} // namespace
