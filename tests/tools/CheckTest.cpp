#include "support/TempDir.h"
#include "tools/check/SkinCheck.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace lurvika;

namespace {

std::string Skin(const std::string& lines) {
    return "<MASTER>\n<LURVIKA>\n" + lines + "</LURVIKA>\n</MASTER>\n";
}

// "LINE: error|warning: text", one a finding.
std::vector<std::string> Findings(std::string_view text) {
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
         "the format spells it BOTTON"},
        {"integer", Skin("<HEIGHT>42 </HEIGHT>\n"),
         "3: warning: LURVIKA/HEIGHT \"42 \" is not an integer: the default 768 is used"},
        {"right", Skin("<TIMAGE><RIGHT>abc</RIGHT></TIMAGE>\n"),
         "3: warning: LURVIKA/TIMAGE/RIGHT \"abc\" is not an integer: the control is put flush"},
        {"colour", Skin("<TJVLABEL><SHADOW><COLOR>#FF8000</COLOR></SHADOW></TJVLABEL>\n"),
         "3: error: LURVIKA/TJVLABEL/SHADOW/COLOR \"#FF8000\" is not a colour RRGGBB"},
        {"five-digit colour is read", Skin("<BORDER><COLOR>FF80A</COLOR></BORDER>\n"), ""},
        {"flag", Skin("<FULLSCREEN> 1</FULLSCREEN>\n"),
         "3: warning: LURVIKA/FULLSCREEN \" 1\" counts as off"},
        {"boolean", Skin("<BACKGROUND><IMAGE><STRETCH>yes</STRETCH></IMAGE></BACKGROUND>\n"),
         "3: warning: LURVIKA/BACKGROUND/IMAGE/STRETCH \"yes\" is neither"},
        {"picture", Skin("<TIMAGE><FILENAME>logo.svg</FILENAME></TIMAGE>\n"),
         "3: error: LURVIKA/TIMAGE/FILENAME \"logo.svg\" has no picture extension"},
        {"start mode", Skin("<TTBXLINK2><STARTMODE>3</STARTMODE></TTBXLINK2>\n"),
         "3: warning: LURVIKA/TTBXLINK2/STARTMODE 3 starts nothing"},
        {"style", Skin("<TTBXLINK2><FONT><STYLE>4</STYLE></FONT></TTBXLINK2>\n"),
         "3: warning: LURVIKA/TTBXLINK2/FONT/STYLE \"4\" adds no style"},
        {"split text", Skin("<TJVLABEL><CAPTION>a<!-- b -->c</CAPTION></TJVLABEL>\n"),
         "3: warning: LURVIKA/TJVLABEL/CAPTION has its text split"},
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
    for (const auto& c : cases) {
        const std::vector<std::string> findings = Findings(c.skin);
        if (c.first.empty()) {
            EXPECT_TRUE(findings.empty())
                << c.name << ": " << (findings.empty() ? "" : findings[0]);
            continue;
        }
        ASSERT_FALSE(findings.empty()) << c.name;
        EXPECT_EQ(findings[0].substr(0, c.first.size()), c.first) << c.name;
    }
}

TEST(CheckSkin, ExampleSkinsAreClean) {
    for (const QString& skin : QDir(LURVIKA_EXAMPLES_DIR).entryList({"*.xml"}, QDir::Files)) {
        const std::string text =
            ReadFile((QString(LURVIKA_EXAMPLES_DIR) + "/" + skin).toStdString());
        EXPECT_EQ(Findings(text), std::vector<std::string>{}) << skin.toStdString();
    }
}

TEST(CheckSkin, ExitCodes) {
    TempDir dir;
    dir.Write("good.xml", Skin("<WIDTH>1</WIDTH>\n"));
    dir.Write("bad.xml", Skin("<BORDER><COLOR>FF00</COLOR></BORDER>\n"));
    const auto run = [](const std::string& file) {
        QProcess process;
        process.start(LURVIKA_CHECK, {QString::fromStdString(file)});
        process.waitForFinished(30000);
        return process.exitCode();
    };
    EXPECT_EQ(run(dir.File("good.xml")), 0);
    EXPECT_EQ(run(dir.File("bad.xml")), 1);
    EXPECT_EQ(run(dir.File("missing.xml")), 2);
}

} // namespace
