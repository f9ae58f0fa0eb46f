/*
 * Tests the skin checker at two levels: CheckSkin called in process, and the lurvika-check program
 * run as a child process. Findings are turned into compiler-like strings and usually compared by
 * prefix, so a test pins down the line, severity and start of the message without fixing its whole
 * wording. Sources made with TSkinSource::FromFile are read the way the launcher reads a skin
 * file, while a plain string or FromText is read as written. The fixture adds a picture folder and
 * a loopback server, so findings about files, URLs and programs can be checked. The last test runs
 * the checker and the render tool on the same skins and expects both to exit alike.
 */
#include "platform/rtl/Files.h"
#include "support/LoopbackServer.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tools/check/SkinCheck.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

std::string Skin(const std::string& lines) {
    return "<MASTER>\n<LURVIKA>\n" + lines + "</LURVIKA>\n</MASTER>\n";
}

// "LINE: error|warning: text", one a finding.
std::vector<std::string> Findings(std::string_view text) {
    // Drops the column, so these strings compare only line, severity and message.
    std::vector<std::string> out;
    for (const TFinding& f : CheckSkin(text))
        out.push_back(std::to_string(f.Line) +
                      (f.Severity == TFinding::Error ? ": error: " : ": warning: ") + f.Message);
    return out;
}

TEST(CheckSkin, Cases) {
    struct {
        const char* name;
        std::string skin;
        std::string first; // the start of the first finding, or "" for none
    } const cases[] = {
        {"clean",
         Skin("<WIDTH>800</WIDTH>\n<TJVLABEL><FONT><STYLE>0</STYLE></FONT><RIGHT>0</RIGHT></"
              "TJVLABEL>\n"
              "<TJVLABEL/>\n"),
         ""},
        {"lower case", Skin("<width>5</width>\n"),
         "3: warning: LURVIKA/width is not part of the skin format and is ignored: element names "
         "are upper case, write WIDTH"},
        {"bottom", Skin("<BUTTONCLOSE>\n<BOTTOM>4</BOTTOM></BUTTONCLOSE>\n"),
         "4: warning: LURVIKA/BUTTONCLOSE/BOTTOM is not part of the skin format and is ignored: "
         "did you mean BOTTON?"},
        {"integer", Skin("<HEIGHT>42 </HEIGHT>\n"),
         "3: warning: LURVIKA/HEIGHT \"42 \" is not an integer: the default 768 is used"},
        {"right", Skin("<TIMAGE><RIGHT>abc</RIGHT></TIMAGE>\n"),
         "3: warning: LURVIKA/TIMAGE[1]/RIGHT \"abc\" is not an integer: the control is put flush"},
        {"colour", Skin("<TJVLABEL><SHADOW><COLOR>#FF8000</COLOR></SHADOW></TJVLABEL>\n"),
         "3: error: LURVIKA/TJVLABEL[1]/SHADOW/COLOR \"#FF8000\" is not a colour RRGGBB ('$#F' is "
         "not a valid integer value)"},
        {"five-digit colour is read", Skin("<BORDER><COLOR>FF80A</COLOR></BORDER>\n"), ""},
        {"flag", Skin("<FULLSCREEN> 1</FULLSCREEN>\n"),
         "3: warning: LURVIKA/FULLSCREEN \" 1\" counts as off"},
        {"boolean", Skin("<BACKGROUND><IMAGE><STRETCH>yes</STRETCH></IMAGE></BACKGROUND>\n"),
         "3: warning: LURVIKA/BACKGROUND/IMAGE/STRETCH \"yes\" is neither"},
        {"picture", Skin("<TIMAGE><FILENAME>logo.svg</FILENAME></TIMAGE>\n"),
         "3: error: LURVIKA/TIMAGE[1]/FILENAME \"logo.svg\" has no picture extension"},
        {"start mode", Skin("<TTBXLINK2><STARTMODE>3</STARTMODE></TTBXLINK2>\n"),
         "3: warning: LURVIKA/TTBXLINK2[1]/STARTMODE 3 starts nothing"},
        {"style", Skin("<TTBXLINK2><FONT><STYLE>4</STYLE></FONT></TTBXLINK2>\n"),
         "3: warning: LURVIKA/TTBXLINK2[1]/FONT/STYLE[1] \"4\" adds no style"},
        {"split text", Skin("<TJVLABEL><CAPTION>a<!-- b -->c</CAPTION></TJVLABEL>\n"),
         "3: warning: LURVIKA/TJVLABEL[1]/CAPTION has its text split"},
        {"repeated", Skin("<WIDTH>1</WIDTH>\n<WIDTH>2</WIDTH>\n"),
         "4: warning: LURVIKA/WIDTH appears more than once"},
        {"two skins", "<MASTER><LURVIKA/>\n<LURVIKA/></MASTER>",
         "2: warning: a second LURVIKA element"},
        {"no skin", "<MASTER><X><LURVIKA/></X></MASTER>",
         "1: error: no LURVIKA element directly inside a MASTER element"},
        {"malformed", "<MASTER>\n<LURVIKA>\n</MASTER>",
         "3: error: the document is not well-formed"},
        {"zero byte", Skin("") + std::string(1, '\0') + "<",
         "5: warning: the document holds a zero byte"},
        {"empty", "", "0: error: the document is empty"},
    };
    // An ASSERT in this loop ends the whole test, so a case with no findings stops the cases after
    // it from running.
    for (const auto& c : cases) {
        const std::vector<std::string> findings = Findings(c.skin);
        if (c.first.empty()) {
            // The streamed text is evaluated only when the expectation fails, so findings[0] is
            // read only when the list is not empty.
            EXPECT_TRUE(findings.empty())
                << c.name << ": " << (findings.empty() ? "" : findings[0]);
            continue;
        }
        ASSERT_FALSE(findings.empty()) << c.name;
        // substr keeps the whole finding when it is shorter than the expected start, so a finding
        // that is too short fails the comparison.
        EXPECT_EQ(findings[0].substr(0, c.first.size()), c.first) << c.name;
    }
}

TEST(CheckSkin, ExampleSkinsAreClean) {
    // The examples name their pictures through this variable and start
    // desktop programs, which stand here as empty scripts on PATH.
    ScopedEnv examples("LURVIKA_EXAMPLES", DriveForm(LURVIKA_EXAMPLES_DIR));
    TempDir bin;
    for (const char* program : {"xterm", "xdg-open", "gedit", "nautilus"}) {
        bin.Write(program, "#!/bin/sh\n");
        // owner_all makes each script readable, writable and executable by its owner, which lets a
        // lookup on PATH count it as a program.
        std::filesystem::permissions(bin.File(program), std::filesystem::perms::owner_all);
    }
    // PATH holds only this folder for the rest of the test. The guard is declared after `bin`, so
    // PATH is restored before the folder is removed.
    ScopedEnv path("PATH", bin.Path().string());
    for (const QString& skin : QDir(LURVIKA_EXAMPLES_DIR).entryList({"*.xml"}, QDir::Files)) {
        const std::string text =
            ReadFile((QString(LURVIKA_EXAMPLES_DIR) + "/" + skin).toStdString());
        // Comparing with an empty vector prints every finding of a failing example, not just a
        // count.
        EXPECT_EQ(Findings(text), std::vector<std::string>{}) << skin.toStdString();
    }
}

// The program exits with 0 for a skin with no errors, 1 for one with errors, and 2 for a file it
// cannot read.
TEST(CheckSkin, ExitCodes) {
    TempDir dir;
    dir.Write("good.xml", Skin("<WIDTH>1</WIDTH>\n"));
    dir.Write("bad.xml", Skin("<BORDER><COLOR>FF00</COLOR></BORDER>\n"));
    const auto run = [](const std::string& file) {
        QProcess process;
        process.start(LURVIKA_CHECK, {QString::fromStdString(file)});
        // Waits at most 30 seconds; the exit code is read whatever the wait gave.
        process.waitForFinished(30000);
        return process.exitCode();
    };
    EXPECT_EQ(run(dir.File("good.xml")), 0);
    EXPECT_EQ(run(dir.File("bad.xml")), 1);
    EXPECT_EQ(run(dir.File("missing.xml")), 2);
}

} // namespace

namespace {

// A finding as "LINE:COL: severity: message".
std::string Placed(const TFinding& f) {
    // Like Findings, but with the column as well, the form used where positions are tested.
    return std::to_string(f.Line) + ":" + std::to_string(f.Column) +
           (f.Severity == TFinding::Error ? ": error: " : ": warning: ") + f.Message;
}

// Lines and columns follow the raw text. In the CR LF case, each tab counts as one column: two
// tabs, then "<HEIGHT>" ending at column 10, put the value x at column 11. SourceLine is the
// written line without its CR LF.
TEST(CheckSkin, PositionsAreThoseOfTheFileAsWritten) {
    struct {
        const char* name;
        std::string raw;
        std::string first;      // the start of the first finding, placed
        std::string sourceLine; // the written line it names
    } const cases[] = {
        {"CR LF and tabs",
         "<MASTER>\r\n<LURVIKA>\r\n\t\t<HEIGHT>x</HEIGHT>\r\n</LURVIKA>\r\n</MASTER>\r\n",
         "3:11: warning: LURVIKA/HEIGHT \"x\" is not an integer", "\t\t<HEIGHT>x</HEIGHT>"},
        {"after a value split over lines",
         "<MASTER><LURVIKA>\n<BORDER><COLOR>FF\n80\n00</COLOR></BORDER>\n  <COLOUR/>\n</LURVIKA>"
         "</MASTER>",
         "5:3: warning: LURVIKA/COLOUR is not part", "  <COLOUR/>"},
        {"not well-formed on the fourth line",
         "<MASTER>\n<LURVIKA>\n\t<WIDTH>1</WIDTH>\n\t<HEIGHT>2</WIDTH>\n</LURVIKA></MASTER>\n",
         "4:", "\t<HEIGHT>2</WIDTH>"},
    };
    for (const auto& c : cases) {
        const std::vector<TFinding> findings = CheckSkin(TSkinSource::FromFile("skin.xml", c.raw));
        ASSERT_FALSE(findings.empty()) << c.name;
        EXPECT_EQ(Placed(findings[0]).substr(0, c.first.size()), c.first) << c.name;
        EXPECT_EQ(findings[0].SourceLine, c.sourceLine) << c.name;
    }
}

// The same text checked as a file and as a plain string. It must be clean in the first case and
// give exactly two findings in the second.
TEST(CheckSkin, ValuesTheLauncherReadsAfterRemovingLineFeedsAndTabsAreClean) {
    // Read from a file, the launcher sees WIDTH "800" and COLOR "FF8000".
    const std::string raw = "<MASTER><LURVIKA>\n\t<WIDTH>\t800</WIDTH>\n"
                            "\t<BORDER><COLOR>FF\n8000</COLOR></BORDER>\n</LURVIKA></MASTER>\n";
    // Once line feeds and tabs are removed, "\t800" reads as 800 and "FF\n8000" as FF8000, so
    // nothing is reported.
    EXPECT_TRUE(CheckSkin(TSkinSource::FromFile("skin.xml", raw)).empty());
    // Over HTTP the same text keeps them, and both values are what it says.
    const std::vector<TFinding> http = CheckSkin(raw);
    ASSERT_EQ(http.size(), 2u);
    EXPECT_EQ(http[0].Severity, TFinding::Warning);
    EXPECT_EQ(http[1].Severity, TFinding::Error);
}

TEST(CheckSkin, FormatLikeACompiler) {
    TFinding f;
    f.Line = 3;
    f.Column = 11;
    f.Severity = TFinding::Warning;
    f.Message = "LURVIKA/HEIGHT \"x\" is not an integer";
    f.SourceLine = "\t\t<HEIGHT>x</HEIGHT>";
    // The caret line copies the two tabs and then adds eight blanks, so the caret stands under
    // column 11 at whatever width a tab is shown.
    EXPECT_EQ(FormatFinding("skin.xml", f),
              "skin.xml:3:11: warning: LURVIKA/HEIGHT \"x\" is not an integer\n"
              "\t\t<HEIGHT>x</HEIGHT>\n"
              "\t\t        ^\n");
    f.Line = 0;
    f.Severity = TFinding::Error;
    EXPECT_EQ(FormatFinding("skin.xml", f),
              "skin.xml: error: LURVIKA/HEIGHT \"x\" is not an integer\n");
}

// Only a count of exactly one takes the singular; zero takes the plural, as in "0 errors".
TEST(CheckSkin, SummaryInEnglish) {
    const TFinding e{1, 1, TFinding::Error, "e", ""};
    const TFinding w{1, 1, TFinding::Warning, "w", ""};
    struct {
        std::vector<TFinding> findings;
        const char* summary;
    } const cases[] = {
        {{}, "0 errors, 0 warnings"},
        {{e}, "1 error, 0 warnings"},
        {{e, w, w}, "1 error, 2 warnings"},
        {{e, e, w}, "2 errors, 1 warning"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SummarizeFindings(c.findings), c.summary);
}

// An unknown name close to a name of the format gets that name as a hint, a lower-case name gets
// its upper-case form, and an unrelated name gets no hint. Each body must give exactly one
// finding.
TEST(CheckSkin, DidYouMeanFromTheFormat) {
    struct {
        std::string body;
        std::string hint;
    } const cases[] = {
        {"<BORDER><COLOUR>FF0000</COLOUR></BORDER>", ": did you mean COLOR?"},
        {"<TIMAGE><BOTTOM>1</BOTTOM></TIMAGE>", ": did you mean BOTTON?"},
        {"<TJVLABEL><CAPTON>x</CAPTON></TJVLABEL>", ": did you mean CAPTION?"},
        {"<TTBXLINK2><width>1</width></TTBXLINK2>", ": element names are upper case, write WIDTH"},
        {"<ZEBRA/>", " is ignored"},
    };
    for (const auto& c : cases) {
        const std::vector<TFinding> findings = CheckSkin(Skin(c.body));
        ASSERT_EQ(findings.size(), 1u) << c.body;
        EXPECT_TRUE(findings[0].Message.ends_with(c.hint)) << findings[0].Message;
    }
}

// Findings about what the text names: pictures, programs, keys.
class CheckBeyondTextTest : public testing::Test {
protected:
    // Any path ending in /ok.png is answered with just the eight-byte PNG signature and every
    // other path with 404. That is enough for the online check to count a URL as answering.
    void SetUp() override {
        FServer.Server().Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
            if (req.path.ends_with("/ok.png"))
                res.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
            else
                res.status = 404;
        });
        FServer.Start();
        // One small red picture saved in several ways, so each picture finding has a file that
        // gives it.
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(QString::fromStdString(FDir.File("real.png")), "PNG");
        image.save(QString::fromStdString(FDir.File("real.jpg")), "JPEG");
        // PNG content under a JPEG extension, for the content-against-extension check and for
        // images that must be PNG.
        image.save(QString::fromStdString(FDir.File("png-inside.jpg")), "PNG");
        const std::string jpeg = ReadFile(FDir.File("real.jpg"));
        FDir.Write("cut.jpg", jpeg.substr(0, jpeg.size() - 2)); // without its end marker
        // A file with a picture extension that holds no picture data.
        FDir.Write("text.bmp", "plain text");
    }
    // The location of a harness file as a skin writes it, in drive form.
    std::string At(const std::string& name) const { return FDir.DriveForm() + "\\" + name; }

    LoopbackServer FServer;
    TempDir FDir;
};

// Only cases marked online let the checker ask the server, so the same 404 URL gives no finding
// offline. Two URLs whose names both end in ok.png clash in the cache, while one URL given twice
// counts as one picture. In captions the XML "&amp;" becomes "&": both "&Mail" and "Sa&mba" take
// Alt+M, while "&&" is a literal ampersand and takes no key.
TEST_F(CheckBeyondTextTest, EachCase) {
    struct {
        const char* name;
        std::string body;
        std::string finding; // a piece of the one finding, "" for none
        TFinding::TSeverity severity = TFinding::Warning;
        bool online = false;
    } const cases[] = {
        {"local picture there", "<TIMAGE><FILENAME>" + At("real.png") + "</FILENAME></TIMAGE>", ""},
        {"missing local picture", "<TIMAGE><FILENAME>" + At("gone.png") + "</FILENAME></TIMAGE>",
         "is not there, the picture is left out: no such file: " + FDir.File("gone.png")},
        {"relative picture looked for in the program folder",
         "<BACKGROUND><IMAGE><FILENAME>pics\\gone.png</FILENAME></IMAGE></BACKGROUND>",
         "(a relative location is looked for in the program folder, " + ProgramFolder() + ")"},
        {"content not its extension",
         "<TIMAGE><FILENAME>" + At("png-inside.jpg") + "</FILENAME></TIMAGE>",
         "holds a PNG picture, not what its extension names (JPEG)", TFinding::Error},
        {"cut short", "<TIMAGE><FILENAME>" + At("cut.jpg") + "</FILENAME></TIMAGE>",
         "is cut short: its JPEG data ends before the picture does"},
        {"no picture at all", "<TIMAGE><FILENAME>" + At("text.bmp") + "</FILENAME></TIMAGE>",
         "holds no picture format the launcher reads", TFinding::Error},
        {"label image must be PNG", "<TJVLABEL><IMAGE>" + At("real.jpg") + "</IMAGE></TJVLABEL>",
         "holds a JPEG picture: this image must be PNG", TFinding::Error},
        {"link image PNG under another name",
         "<TTBXLINK2><IMAGE>" + At("png-inside.jpg") + "</IMAGE></TTBXLINK2>", ""},
        {"close button image must be PNG",
         "<BUTTONCLOSE><IMAGE>" + At("real.jpg") + "</IMAGE></BUTTONCLOSE>",
         "this image must be PNG", TFinding::Error},
        {"https", "<TIMAGE><FILENAME>https://127.0.0.1:1/a.png</FILENAME></TIMAGE>",
         "is an HTTPS URL, which the launcher never fetches"},
        {"ftp",
         "<BACKGROUND><IMAGE><FILENAME>ftp://127.0.0.1:1/a.png</FILENAME></IMAGE>"
         "</BACKGROUND>",
         "is an FTP URL, which the launcher never fetches"},
        {"same cache name",
         "<TIMAGE><FILENAME>" + FServer.Url("/a/ok.png") +
             "</FILENAME></TIMAGE><TIMAGE><FILENAME>" + FServer.Url("/b/ok.png") +
             "</FILENAME></TIMAGE>",
         "is cached as ok.png, like " + FServer.Url("/a/ok.png") + " (LURVIKA/TIMAGE[1]/FILENAME)"},
        {"same URL twice is one picture",
         "<TIMAGE><FILENAME>" + FServer.Url("/a/ok.png") +
             "</FILENAME></TIMAGE><TIMAGE><FILENAME>" + FServer.Url("/a/ok.png") +
             "</FILENAME></TIMAGE>",
         ""},
        {"online: answers", "<TIMAGE><FILENAME>" + FServer.Url("/ok.png") + "</FILENAME></TIMAGE>",
         "", TFinding::Warning, true},
        {"online: 404", "<TIMAGE><FILENAME>" + FServer.Url("/no.png") + "</FILENAME></TIMAGE>",
         "does not answer with the picture (HTTP status 404)", TFinding::Warning, true},
        {"offline: not asked",
         "<TIMAGE><FILENAME>" + FServer.Url("/no.png") + "</FILENAME></TIMAGE>", ""},
        {"program not found",
         "<TTBXLINK2><COMMAND>lurvika-no-such-program -x</COMMAND></TTBXLINK2>",
         "starts nothing here: no program lurvika-no-such-program in the program folder"},
        {"program path not found",
         "<TTBXLINK2><COMMAND>\"" + At("none") + "\"</COMMAND></TTBXLINK2>",
         "starts nothing here: no such program: " + FDir.File("none")},
        {"program on PATH", "<TTBXLINK2><COMMAND>sh -c true</COMMAND></TTBXLINK2>", ""},
        {"unquoted path with a blank",
         "<TTBXLINK2><COMMAND>" + At("My Tools\\run") + "</COMMAND></TTBXLINK2>",
         "is cut at its first blank, so the program is \"" + FDir.DriveForm() + "\\My\""},
        {"same accelerator",
         "<TTBXLINK2><CAPTION>&amp;Mail</CAPTION></TTBXLINK2><TTBXLINK2><CAPTION>Sa&amp;mba"
         "</CAPTION></TTBXLINK2>",
         "LURVIKA/TTBXLINK2[2]/CAPTION takes Alt+M, as LURVIKA/TTBXLINK2[1] does"},
        {"literal ampersands are no accelerator",
         "<TTBXLINK2><CAPTION>A&amp;&amp;B</CAPTION></TTBXLINK2><TTBXLINK2><CAPTION>&amp;B"
         "</CAPTION></TTBXLINK2>",
         ""},
        {"invisible picture",
         "<TIMAGE><FILENAME>" + At("real.png") +
             "</FILENAME><AUTOSIZE>0</AUTOSIZE>"
             "<WIDTH>20</WIDTH></TIMAGE>",
         "LURVIKA/TIMAGE[1] has AUTOSIZE 0 without a WIDTH and a HEIGHT above 0"},
        {"sized picture",
         "<TIMAGE><FILENAME>" + At("real.png") +
             "</FILENAME><AUTOSIZE>0</AUTOSIZE>"
             "<WIDTH>20</WIDTH><HEIGHT>9</HEIGHT></TIMAGE>",
         ""},
    };
    // Every case is built from text with FromText, not read as a file, and runs with default
    // options apart from Online.
    for (const auto& c : cases) {
        TCheckOptions options;
        options.Online = c.online;
        const std::vector<TFinding> findings =
            CheckSkin(TSkinSource::FromText("skin.xml", Skin(c.body)), options);
        if (c.finding.empty()) {
            // As in the first table, findings[0] is read only when the expectation fails, that is,
            // when there is a finding.
            EXPECT_TRUE(findings.empty()) << c.name << ": " << findings[0].Message;
            continue;
        }
        // When the count is not one, the message shows the second finding if there are several, or
        // nothing if there are none.
        ASSERT_EQ(findings.size(), 1u)
            << c.name << ": " << (findings.empty() ? "" : findings[1].Message);
        // Matches a piece anywhere in the message, since the place and the element path come
        // before the text the case names.
        EXPECT_NE(findings[0].Message.find(c.finding), std::string::npos)
            << c.name << ": " << findings[0].Message;
        EXPECT_EQ(findings[0].Severity, c.severity) << c.name;
    }
}

// Runs a program and gives its exit code and output.
struct TRun {
    // Stays -1 when the program did not end normally; see RunProgram.
    int ExitCode = -1;
    QByteArray Out, Err;
};
TRun RunProgram(const char* program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    // Waits at most 60 seconds. An abnormal end, a crash for example, gives -1 instead of the exit
    // code.
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// With --format=json the checker writes counts and findings as JSON on stdout. The exit code is 1
// because one finding is an error.
TEST(CheckProgram, JsonForPipelines) {
    TempDir dir;
    dir.Write("skin.xml", "<MASTER><LURVIKA>\n\t<WIDTH>x</WIDTH>\n\t<BORDER><COLOR>1</COLOR>"
                          "</BORDER></LURVIKA></MASTER>\n");
    const TRun r =
        RunProgram(LURVIKA_CHECK, {"--format=json", QString::fromStdString(dir.File("skin.xml"))});
    EXPECT_EQ(r.ExitCode, 1);
    const QJsonObject json = QJsonDocument::fromJson(r.Out).object();
    EXPECT_EQ(json["errors"].toInt(), 1);
    EXPECT_EQ(json["warnings"].toInt(), 1);
    const QJsonArray findings = json["findings"].toArray();
    ASSERT_EQ(findings.size(), 2);
    // "\t<WIDTH>x" puts the value at column 9: one tab, then seven characters of the tag.
    EXPECT_EQ(findings[0].toObject()["line"].toInt(), 2);
    EXPECT_EQ(findings[0].toObject()["column"].toInt(), 9);
    EXPECT_EQ(findings[0].toObject()["severity"].toString(), "warning");
    EXPECT_EQ(findings[1].toObject()["line"].toInt(), 3);
    EXPECT_EQ(findings[1].toObject()["severity"].toString(), "error");
}

// %NAME% in a location is expanded from the environment, and the backup switch is accepted in
// lower case.
TEST(CheckProgram, LoadsLauncherLocations) {
    TempDir dir;
    dir.Write("skin.xml", "<MASTER><LURVIKA><WIDTH>x</WIDTH></LURVIKA></MASTER>");
    ScopedEnv var("LURVIKA_CHECK_DIR", dir.DriveForm());
    // The primary location is missing: the launcher falls through to the
    // backup, and so does the checker, saying which it checked.
    const TRun r = RunProgram(LURVIKA_CHECK, {"/CONF:%LURVIKA_CHECK_DIR%\\none.xml",
                                              "/bconf:%LURVIKA_CHECK_DIR%\\skin.xml"});
    // The only finding is a warning, so the exit code is 0.
    EXPECT_EQ(r.ExitCode, 0);
    const std::string source = dir.DriveForm() + "\\skin.xml";
    // Which source was checked goes to stderr, while findings and the summary go to stdout.
    EXPECT_TRUE(r.Err.contains(("lurvika-check: checking " + source).c_str()))
        << r.Err.toStdString();
    // Column 25: "<MASTER>" is 8 characters, "<LURVIKA>" 9 and "<WIDTH>" 7, so the x comes right
    // after the first 24.
    EXPECT_TRUE(r.Out.startsWith((source + ":1:25: warning: LURVIKA/WIDTH").c_str()))
        << r.Out.toStdString();
    EXPECT_TRUE(r.Out.endsWith("0 errors, 1 warning\n")) << r.Out.toStdString();
}

// The checker and the preview read skins alike: what the checker calls
// fatal stops the preview's build, and values it passes are built as written.
TEST(CheckProgram, AgreesWithThePreview) {
    // A JPEG picture for an image that must be PNG, and PNG content under a BMP extension.
    TempDir dir;
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    image.save(QString::fromStdString(dir.File("pic.jpg")), "JPEG");
    image.save(QString::fromStdString(dir.File("png-inside.bmp")), "PNG");
    const std::string pic = dir.DriveForm() + "\\pic.jpg";
    struct {
        const char* name;
        std::string raw;
        bool fatal;
        int width; // the window width the preview builds, 0 to skip
    } const cases[] = {
        {"tab-indented width", "<MASTER><LURVIKA>\n\t<WIDTH>\t640\t</WIDTH>\n</LURVIKA></MASTER>",
         false, 640},
        {"colour split over lines",
         "<MASTER><LURVIKA><WIDTH>500</WIDTH><BORDER><COLOR>FF\n80\n00</COLOR></BORDER>"
         "</LURVIKA></MASTER>",
         false, 500},
        {"split with CR LF keeps a line end",
         "<MASTER><LURVIKA><WIDTH>500</WIDTH><BORDER><COLOR>FF\r\n8000</COLOR></BORDER>"
         "</LURVIKA></MASTER>",
         true, 500},
        {"integer with a blank is ignored",
         "<MASTER><LURVIKA><WIDTH> 700 </WIDTH></LURVIKA></MASTER>", false, 1024},
        {"malformed colour",
         "<MASTER><LURVIKA><BACKGROUND><COLOR>#FFF</COLOR></BACKGROUND>"
         "</LURVIKA></MASTER>",
         true, 0},
        {"label image not PNG",
         "<MASTER><LURVIKA><TJVLABEL><IMAGE>" + pic + "</IMAGE></TJVLABEL></LURVIKA></MASTER>",
         true, 0},
        {"picture content not its extension",
         "<MASTER><LURVIKA><TIMAGE><FILENAME>" + dir.DriveForm() +
             "\\png-inside.bmp</FILENAME></TIMAGE></LURVIKA></MASTER>",
         true, 0},
        {"not well-formed", "<MASTER><LURVIKA><WIDTH>1</HEIGHT></LURVIKA></MASTER>", true, 0},
        {"lower-case names are ignored", "<MASTER><LURVIKA><width>300</width></LURVIKA></MASTER>",
         false, 1024},
    };
    // Each case rewrites skin.xml and names it as both the primary and the backup location. The
    // checker and the render tool then read the same file.
    for (const auto& c : cases) {
        dir.Write("skin.xml", c.raw);
        const QString location = QString::fromStdString(dir.DriveForm() + "\\skin.xml");
        const TRun check = RunProgram(LURVIKA_CHECK, {"/CONF:" + location, "/BCONF:" + location});
        const QString json = QString::fromStdString(dir.File("out.json"));
        const TRun render =
            RunProgram(LURVIKA_RENDER, {"/CONF:" + location, "/BCONF:" + location, "--json", json});
        // A fatal case must exit with 1 in both programs, so a skin the checker rejects never gets
        // built by the preview.
        EXPECT_EQ(check.ExitCode, c.fatal ? 1 : 0) << c.name << "\n" << check.Out.toStdString();
        EXPECT_EQ(render.ExitCode, c.fatal ? 1 : 0) << c.name << "\n" << render.Err.toStdString();
        // A window width of 1024 in the preview means the skin's WIDTH was ignored, as happens
        // with a blank around the number or a lower-case name.
        if (c.width > 0) {
            QFile file(json);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(QJsonDocument::fromJson(file.readAll())["form"]["width"].toInt(), c.width)
                << c.name;
        }
    }
}

} // namespace
