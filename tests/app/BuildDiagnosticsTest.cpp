// What the window build tells on standard error: the error that stopped it,
// with the step and the element, while the error box keeps its own message;
// a document that gives every value its default; nothing when all is well.
#include "support/LogCapture.h"
#include "support/WindowHarness.h"

#include <gtest/gtest.h>

using namespace lurvika;

namespace {

// Each call makes one TJVLABEL element, so several calls in a row give labels numbered 1, 2, 3 in
// the order they appear, as the third case's expected path "TJVLABEL[3]" shows.
std::string Label(const std::string& body) {
    return "<TJVLABEL>" + body + "</TJVLABEL>";
}

// Each case checks two messages for one bad value. The error box shows the conversion's message
// unchanged. The one warning puts the step and the element in front of that message, with the path
// shortened to start at LURVIKA, "/text()" left out, and the item number in brackets.
TEST(BuildDiagnostics, TheErrorThatStoppedTheBuildNamesStepAndElement) {
    struct {
        const char* name;
        std::string body;
        std::string box;     // the error box's message, unchanged
        std::string warning; // after "lurvika.build: the window build stopped at the "
    } const cases[] = {
        {"border colour", "<BORDER><COLOR>FF00</COLOR></BORDER>",
         "'$' is not a valid integer value",
         "border and colours, at LURVIKA/BORDER/COLOR: '$' is not a valid integer value"},
        {"third label's shadow",
         Label("") + Label("") + Label("<SHADOW><COLOR>$#0</COLOR></SHADOW>"),
         "'$' is not a valid integer value",
         "labels, at LURVIKA/TJVLABEL[3]/SHADOW/COLOR: '$' is not a valid integer value"},
        {"link font", "<TTBXLINK2><FONT><COLOR>GG0000</COLOR></FONT></TTBXLINK2>",
         "'$GG' is not a valid integer value",
         "launch links, at LURVIKA/TTBXLINK2[1]/FONT/COLOR: '$GG' is not a valid integer value"},
    };
    // Each case gets its own capture and harness, so warnings from one build cannot be counted in
    // the next.
    for (const auto& c : cases) {
        LogCapture log;
        WindowHarness h;
        h.Build(Skin(c.body));
        ASSERT_TRUE(h.Error()) << c.name;
        EXPECT_EQ(*h.Error(), c.box) << c.name;
        // The whole list is compared with one line, so the build reports only the error that
        // stopped it and nothing before it.
        EXPECT_EQ(
            log.Warnings(),
            std::vector<std::string>{"lurvika.build: the window build stopped at the " + c.warning})
            << c.name;
    }
}

// The picture comes first in the document, yet the warning names the link, because links are built
// before pictures. Exactly one warning is allowed, and it ends with the error box's full message.
TEST(BuildDiagnostics, APictureItsReaderRefusesNamesElementAndFile) {
    LogCapture log;
    WindowHarness h;
    WritePicture(h.Dir, "close.jpg", 16, 16, QColor(255, 0, 0));
    WritePicture(h.Dir, "ok.png", 8, 8, QColor(0, 0, 255));
    h.Build(Skin("<TIMAGE><FILENAME>" + h.Location("ok.png") + "</FILENAME></TIMAGE>" +
                 "<TTBXLINK2><IMAGE>" + h.Location("close.jpg") + "</IMAGE></TTBXLINK2>"));
    ASSERT_TRUE(h.Error());
    const std::vector<std::string> warnings = log.Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "lurvika.build: the window build stopped at the launch links, at "
                           "LURVIKA/TTBXLINK2[1]/IMAGE: " +
                               *h.Error());
}

// A document that cannot be used as a whole does not count as an error. No error box is shown, and
// there is exactly one warning naming the document's location and its problem. These strings go to
// Build whole, without Skin, so they are complete documents: a mismatched WIDHT end tag, and a
// SKIN element where LURVIKA belongs.
TEST(BuildDiagnostics, DocumentsThatGiveEveryValueItsDefault) {
    struct {
        const char* name;
        std::string skin;
        std::string problem;
    } const cases[] = {
        {"empty", "", "is empty"},
        {"not well-formed", "<MASTER><LURVIKA><WIDTH>5</WIDHT></LURVIKA></MASTER>",
         "is not well-formed: Opening and ending tag mismatch"},
        {"no skin root", "<MASTER><SKIN/></MASTER>",
         "has no LURVIKA element directly inside a MASTER element"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        WindowHarness h;
        h.Build(c.skin);
        EXPECT_FALSE(h.Error()) << c.name;
        const std::vector<std::string> warnings = log.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        // Only the start and the end of the warning are compared. Whatever the parser adds after
        // its own message is left open.
        const std::string prefix =
            "lurvika.build: the skin document from \"" + h.Location("skin.xml") + "\" " + c.problem;
        EXPECT_TRUE(warnings[0].starts_with(prefix)) << warnings[0];
        EXPECT_TRUE(warnings[0].ends_with(": the window shows its defaults")) << warnings[0];
    }
}

// Both switches name the same missing file. The log holds exactly one failure line for that
// location, under "lurvika.data" rather than "lurvika.build", followed by the summary line.
TEST(BuildDiagnostics, NoDocumentAtAllIsToldAfterEachLocation) {
    LogCapture log;
    WindowHarness h;
    const std::string missing = h.Location("none.xml");
    h.BuildWith({"lurvika", "/CONF:" + missing, "/BCONF:" + missing});
    EXPECT_EQ(log.Warnings(),
              (std::vector<std::string>{
                  "lurvika.data: skin location \"" + missing +
                      "\" (a drive path) failed: no such file: " + h.Dir.File("none.xml"),
                  "lurvika.data: no skin document could be retrieved, the window shows its "
                  "defaults"}));
}

// This skin uses a border, a background image, a label with an image, a link and a picture, and
// must log no line at all. The streamed message calls front() only when the check fails, so it
// never runs on an empty list.
TEST(BuildDiagnostics, AWindowBuiltWithoutTroublePrintsNothing) {
    LogCapture log;
    WindowHarness h;
    WritePicture(h.Dir, "a.png", 8, 8, QColor(0, 0, 255));
    h.Build(Skin("<BORDER><SIZE>2</SIZE><COLOR>102030</COLOR></BORDER>"
                 "<BACKGROUND><IMAGE><FILENAME>" +
                 h.Location("a.png") + "</FILENAME></IMAGE></BACKGROUND>" +
                 Label("<CAPTION>Hi</CAPTION><IMAGE>" + h.Location("a.png") + "</IMAGE>") +
                 "<TTBXLINK2><CAPTION>Go</CAPTION><COMMAND>true</COMMAND></TTBXLINK2>"
                 "<TIMAGE><FILENAME>" +
                 h.Location("a.png") + "</FILENAME></TIMAGE>"));
    EXPECT_FALSE(h.Error());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().Text;
}

} // namespace
