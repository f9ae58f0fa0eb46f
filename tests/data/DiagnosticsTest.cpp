// What data acquisition tells an administrator on standard error: each
// failed skin location once with its reason, the unresolved pictures, and
// nothing at all when everything works.
#include "data/FunctionsGetData.h"
#include "support/LogCapture.h"
#include "support/LoopbackServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

// A server with one document, one picture and 404 for everything else.
class DataDiagnosticsTest : public testing::Test {
protected:
    // One catch-all handler is registered before the server starts, so every path, known or not,
    // reaches the same branches and falls through to 404.
    void SetUp() override {
        FServer.Server().Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/skin.xml")
                res.set_content("<MASTER/>", "text/xml");
            else if (req.path == "/cut.xml")
                // Promises 100 bytes, sends 10 and hangs up.
                res.set_content_provider(100, "text/xml",
                                         [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             // The declared length is 100 but only these 10 bytes
                                             // go out, so the client gets a short body, which the
                                             // test expects to be reported as "cut off after 10
                                             // bytes".
                                             sink.write("<MASTER><L", 10);
                                             // Returning false from the content provider ends the
                                             // response early, leaving 90 of the promised bytes
                                             // unsent.
                                             return false;
                                         });
            else if (req.path == "/pics/logo.png")
                res.set_content("PNGDATA", "image/png");
            else
                res.status = 404;
        });
        FServer.Start();
    }
    // Builds an HTTP URL on the port ClosedLoopbackPort returns; the cases using it expect
    // "connection refused".
    std::string ClosedUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + path;
    }
    LoopbackServer FServer;
    // The folder where the tests create their files and folders; one test also uses it as the
    // picture cache.
    TempDir FDir;
};

// Each case uses one location as both primary and backup, with retry count 1. It expects exactly
// one warning: the location as written, its kind in parentheses (with the expanded form when a
// variable was expanded), then the reason. For files, the reason names the host path from
// FDir.File, not the drive form.
TEST_F(DataDiagnosticsTest, EachFailedSkinLocationIsToldOnceWithItsReason) {
    // A folder named like a file, so the "folder" case fails for being a folder rather than for
    // being absent.
    std::filesystem::create_directory(FDir.Path() / "folder.xml");
    // Lets the "expanded" case write %LURVIKA_DIAG_DIR% and still reach FDir.
    ScopedEnv var("LURVIKA_DIAG_DIR", FDir.DriveForm());
    const std::string closed = ClosedUrl("/skin.xml");
    struct {
        const char* name;
        std::string location;
        std::string expected; // the whole warning after "lurvika.data: "
    } const cases[] = {
        {"missing file", FDir.DriveForm() + "\\none.xml",
         "skin location \"" + FDir.DriveForm() +
             "\\none.xml\" (a drive path) failed: no such file: " + FDir.File("none.xml")},
        {"expanded", "%LURVIKA_DIAG_DIR%\\none.xml",
         "skin location \"%LURVIKA_DIAG_DIR%\\none.xml\" (expanded \"" + FDir.DriveForm() +
             "\\none.xml\", a drive path) failed: no such file: " + FDir.File("none.xml")},
        {"folder", FDir.DriveForm() + "\\folder.xml",
         "skin location \"" + FDir.DriveForm() +
             "\\folder.xml\" (a drive path) failed: a folder, not a file: " +
             FDir.File("folder.xml")},
        {"other drive", "C:\\skins\\lab.xml",
         "skin location \"C:\\skins\\lab.xml\" (a drive path) failed: the drive letter of "
         "C:\\skins\\lab.xml names no folder here (only Z: does)"},
        {"closed port", closed,
         "skin location \"" + closed + "\" (an HTTP URL) failed: connection refused"},
        {"404", FServer.Url("/gone.xml"),
         "skin location \"" + FServer.Url("/gone.xml") +
             "\" (an HTTP URL) failed: HTTP status 404"},
        {"cut off", FServer.Url("/cut.xml"),
         "skin location \"" + FServer.Url("/cut.xml") +
             "\" (an HTTP URL) failed: cut off after 10 bytes"},
        {"https", "https://127.0.0.1:1/skin.xml",
         "skin location \"https://127.0.0.1:1/skin.xml\" (an HTTPS URL, which the launcher never "
         "fetches) failed: not fetched: only files and HTTP URLs are"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so each case sees only its own lines.
        LogCapture log;
        AnsiString text;
        // Two attempts with the same location as primary and backup: four
        // loads, one line.
        EXPECT_FALSE(LoadConfiguration(c.location, c.location, "", "", 1, 0, text)) << c.name;
        // A vector of exactly one line: the four failed loads must produce a single warning.
        EXPECT_EQ(log.Warnings(), std::vector<std::string>{"lurvika.data: " + c.expected})
            << c.name;
    }
}

TEST_F(DataDiagnosticsTest, ARetrievalThatWorksPrintsNothing) {
    const std::string file = FDir.Write("skin.xml", "<MASTER/>");
    // One drive-form file and one HTTP URL, both holding the 9-byte "<MASTER/>".
    for (const std::string& location : {DriveForm(file), FServer.Url("/skin.xml")}) {
        LogCapture log;
        AnsiString text;
        EXPECT_TRUE(LoadConfiguration(location, "", "", "", 3, 0, text)) << location;
        // The check is for no lines of any level, not only no warnings. gtest streams the failure
        // message only when the expectation fails, so front() is reached only when Lines() is
        // non-empty.
        EXPECT_TRUE(log.Lines().empty()) << location << ": " << log.Lines().front().Text;
    }
}

TEST_F(DataDiagnosticsTest, DebugLinesTellEveryAttemptWithItsTiming) {
    LogCapture log(/*debug=*/true);
    AnsiString text;
    // A missing file as primary and a 404 as backup, with retry count 1: two attempts of two
    // failing loads each, hence four debug lines.
    ASSERT_TRUE(LoadConfiguration(FDir.DriveForm() + "\\none.xml", FServer.Url("/gone.xml"), "", "",
                                  1, 0, text) == false);
    const std::vector<std::string> debug = log.Debug();
    ASSERT_EQ(debug.size(), 4u);
    const std::string prefixes[] = {"attempt 1, primary", "attempt 1, backup", "attempt 2, primary",
                                    "attempt 2, backup"};
    // The lines come in call order, primary before backup and attempt 1 before attempt 2. Each one
    // tells the failure and its duration in milliseconds.
    for (std::size_t i = 0; i < debug.size(); ++i) {
        EXPECT_TRUE(debug[i].starts_with("lurvika.data: " + prefixes[i])) << debug[i];
        EXPECT_TRUE(debug[i].find(": failed in ") != std::string::npos) << debug[i];
        EXPECT_TRUE(debug[i].ends_with(" ms")) << debug[i];
    }

    LogCapture success(/*debug=*/true);
    // Retry count 0 allows a single attempt. The primary succeeds, so one load runs and one debug
    // line is written.
    ASSERT_TRUE(LoadConfiguration(FServer.Url("/skin.xml"), "", "", "", 0, 0, text));
    ASSERT_EQ(success.Debug().size(), 1u);
    // 9 is the length of "<MASTER/>", the body served for /skin.xml.
    EXPECT_TRUE(success.Debug()[0].find("): loaded 9 bytes in ") != std::string::npos)
        << success.Debug()[0];
    EXPECT_TRUE(success.Warnings().empty());
}

// Each case resolves one picture against the FDir cache and expects false. The warning gives the
// expanded form: the drive path for a file, cache\name for an HTTP URL even without a variable,
// and the URL itself for HTTPS.
TEST_F(DataDiagnosticsTest, UnresolvedPicturesAreToldWithWhy) {
    const std::string cache = FDir.Path().string();
    const std::string port = std::to_string(FServer.Port());
    struct {
        const char* name;
        std::string location;
        std::string expected; // the warning after the location, "" for none
    } const cases[] = {
        {"absent", "", ""},
        {"missing file", FDir.DriveForm() + "\\none.png",
         "(expanded \"" + FDir.DriveForm() +
             "\\none.png\") did not resolve: no such file: " + FDir.File("none.png")},
        {"404", FServer.Url("/gone.png"),
         "(expanded \"" + cache +
             "\\gone.png\") did not resolve: the download failed: HTTP "
             "status 404"},
        {"closed port", ClosedUrl("/a.png"),
         "(expanded \"" + cache +
             "\\a.png\") did not resolve: the download failed: connection "
             "refused"},
        {"unsafe cache name", FServer.Url("/.."),
         "(expanded \"" + cache +
             "\\..\") did not resolve: its cache name .. would not name a "
             "file in the cache folder"},
        {"https", "https://127.0.0.1:" + port + "/a.png",
         "(expanded \"https://127.0.0.1:" + port +
             "/a.png\") did not resolve: an HTTPS URL, which the launcher never fetches"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        AnsiString location = c.location;
        EXPECT_FALSE(ResolveResource(location, cache)) << c.name;
        // An empty location fails without writing any line; every other case must give exactly one
        // warning.
        if (c.expected.empty())
            EXPECT_TRUE(log.Lines().empty()) << c.name;
        else
            EXPECT_EQ(log.Warnings(), std::vector<std::string>{"lurvika.data: picture location \"" +
                                                               c.location + "\" " + c.expected})
                << c.name;
    }
}

// Resolved pictures print nothing at normal level. At debug level each resolution tells whether it
// came from a local file, a cache hit or a download, with its byte count.
TEST_F(DataDiagnosticsTest, ResolvedPicturesPrintNothingAndTellHowInDebug) {
    // A cache folder apart from FDir, which holds the local picture.
    TempDir cache;
    const std::string local = FDir.Write("here.png", "12345");
    {
        LogCapture log;
        AnsiString location = DriveForm(local);
        EXPECT_TRUE(ResolveResource(location, cache.Path().string()));
        location = FServer.Url("/pics/logo.png");
        // This first request downloads logo.png into the cache without any output.
        EXPECT_TRUE(ResolveResource(location, cache.Path().string()));
        EXPECT_TRUE(log.Lines().empty());
    }
    LogCapture log(/*debug=*/true);
    AnsiString location = DriveForm(local);
    EXPECT_TRUE(ResolveResource(location, cache.Path().string()));
    location = FServer.Url("/pics/logo.png");
    // Served from the copy downloaded in the quiet block, so no download is logged here.
    EXPECT_TRUE(ResolveResource(location, cache.Path().string())); // now cached
    // Removing the cached copy forces the third resolution to download again.
    std::filesystem::remove(cache.Path() / "logo.png");
    location = FServer.Url("/pics/logo.png");
    EXPECT_TRUE(ResolveResource(location, cache.Path().string()));
    const std::vector<std::string> debug = log.Debug();
    ASSERT_EQ(debug.size(), 3u);
    // 5 is the length of "12345"; the 7 below is the length of "PNGDATA".
    EXPECT_TRUE(debug[0].ends_with(" by a local file, 5 bytes")) << debug[0];
    EXPECT_TRUE(debug[1].ends_with(" by a cache hit, 7 bytes")) << debug[1];
    EXPECT_TRUE(debug[2].find(" by a download in ") != std::string::npos &&
                debug[2].ends_with(" ms, 7 bytes"))
        << debug[2];
}

} // namespace
