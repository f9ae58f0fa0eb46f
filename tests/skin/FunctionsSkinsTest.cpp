/*
 * Checks PlaceControl and ApplyFont on skin fragments. Each case wraps a block in an ITEM element,
 * reads it at kBase and compares the control's position or the font with the row. Placement is
 * measured with a 100 by 50 control in an 800 by 600 container, so right and bottom offsets become
 * left and top numbers that can be traced directly.
 */
#include "skin/FunctionsSkins.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "support/SkinText.h"

#include <gtest/gtest.h>
#include <optional>

using namespace lurvika;

namespace {

// Wraps a block in ITEM and passes it to Skin, so that kBase addresses it.
std::string Doc(const std::string& block) {
    return Skin("<ITEM>" + block + "</ITEM>");
}

constexpr const char* kBase = "//MASTER/LURVIKA/ITEM";

TEST(PlaceControl, Cases) {
    struct {
        const char* name;
        const char* block;
        int left, top;
    } const cases[] = {
        {"no block", "", 0, 0},
        {"left and top", "<LEFT>40</LEFT><TOP>30</TOP>", 40, 30},
        {"right", "<RIGHT>10</RIGHT>", 690, 0},
        {"right wins over left", "<LEFT>40</LEFT><RIGHT>10</RIGHT>", 690, 0},
        {"empty right does not count", "<LEFT>40</LEFT><RIGHT></RIGHT>", 40, 0},
        {"empty right without left", "<RIGHT/>", 0, 0},
        {"invalid right is flush right", "<LEFT>40</LEFT><RIGHT>abc</RIGHT>", 700, 0},
        {"bottom zero", "<TOP>30</TOP><BOTTON>0</BOTTON>", 0, 550},
        {"bottom", "<BOTTON>25</BOTTON>", 0, 525},
        {"BOTTOM is not the format's word", "<TOP>3</TOP><BOTTOM>0</BOTTOM>", 0, 3},
        {"negative left", "<LEFT>-20</LEFT><TOP>-5</TOP>", -20, -5},
        {"hexadecimal", "<LEFT>$10</LEFT>", 16, 0},
        {"past the container", "<LEFT>900</LEFT><BOTTON>-100</BOTTON>", 900, 650},
        {"invalid left is zero", "<LEFT>4 0</LEFT><TOP>x</TOP>", 0, 0},
        // Extreme values wrap around in 32 bits: 700 - (-2^31) and 550 - (-2^31)
        // are 2^32 too large, and 700 + 2^31 comes back below zero.
        {"most negative right and bottom wrap",
         "<RIGHT>-2147483648</RIGHT><BOTTON>-2147483648</BOTTON>", 700 - 2147483647 - 1,
         550 - 2147483647 - 1},
        {"largest right and bottom", "<RIGHT>2147483647</RIGHT><BOTTON>2147483647</BOTTON>",
         700 - 2147483647, 550 - 2147483647},
        {"most negative right as hexadecimal", "<RIGHT>$80000000</RIGHT>", 700 - 2147483647 - 1, 0},
    };
    // With an 800-wide container and a 100-wide control, RIGHT 10 gives left 800 - 100 - 10 = 690,
    // and BOTTON 25 gives top 600 - 50 - 25 = 525. A RIGHT that does not parse counts as 0, so
    // left is 700, while an empty RIGHT is ignored. BOTTON replaces TOP, and LEFT 900 with BOTTON
    // -100 gives 900 and 650.
    TPanel container;
    container.SetBounds(QRect(0, 0, 800, 600));
    for (const auto& c : cases) {
        TPanel control;
        // Each control starts at 7,7, so an expected 0 shows the value was set, not left over.
        control.SetBounds(QRect(7, 7, 100, 50));
        PlaceControl(Doc(c.block), control, kBase, container);
        EXPECT_EQ(control.Left(), c.left) << c.name;
        EXPECT_EQ(control.Top(), c.top) << c.name;
        // Placement moves the control but keeps its width.
        EXPECT_EQ(control.Width(), 100) << c.name;
    }
}

// STYLE 0, 2 and 3 add bold, underline and strikeout. 256 keeps only its low eight bits, 0, and so
// adds bold. 4, 5, 7, a word and an empty STYLE add nothing, and a SIZE that does not parse leaves
// 14.
TEST(ApplyFont, Cases) {
    using S = TFontStyle;
    struct {
        const char* name;
        const char* block;
        TColor color;
        int size;
        const char* face;
        std::vector<S> styles; // added to a font that was italic already
    } const cases[] = {
        {"no block", "", clBlack, 14, "Arial Black", {S::fsItalic}},
        {"all given",
         "<FONT><COLOR>FF0000</COLOR><SIZE>20</SIZE><NAME>DejaVu Sans</NAME></FONT>",
         RGB(255, 0, 0),
         20,
         "DejaVu Sans",
         {S::fsItalic}},
        {"bold and underline",
         "<FONT><STYLE>0</STYLE><STYLE>0</STYLE><STYLE>2</STYLE></FONT>",
         clBlack,
         14,
         "Arial Black",
         {S::fsItalic, S::fsBold, S::fsUnderline}},
        {"strikeout",
         "<FONT><STYLE>3</STYLE></FONT>",
         clBlack,
         14,
         "Arial Black",
         {S::fsItalic, S::fsStrikeOut}},
        {"low eight bits",
         "<FONT><STYLE>256</STYLE></FONT>",
         clBlack,
         14,
         "Arial Black",
         {S::fsItalic, S::fsBold}},
        {"no such styles",
         "<FONT><STYLE>4</STYLE><STYLE>7</STYLE><STYLE>bold</STYLE>"
         "<STYLE>5</STYLE><STYLE/></FONT>",
         clBlack,
         14,
         "Arial Black",
         {S::fsItalic}},
        {"invalid size",
         "<FONT><SIZE>big</SIZE></FONT>",
         clBlack,
         14,
         "Arial Black",
         {S::fsItalic}},
    };
    for (const auto& c : cases) {
        TFont font;
        // Styles are added, not replaced, so this italic must remain in every case.
        font.Style.Include(S::fsItalic);
        ApplyFont(Doc(c.block), font, std::string(kBase) + "/FONT");
        TFontStyles expected;
        for (S s : c.styles)
            expected.Include(s);
        EXPECT_EQ(font.Color, c.color) << c.name;
        EXPECT_EQ(font.Size, c.size) << c.name;
        EXPECT_EQ(font.Name, c.face) << c.name;
        EXPECT_TRUE(font.Style == expected) << c.name;
    }
}

TEST(ApplyFont, ExtremeSizesGiveADrawableFont) {
    // A size is points, a negative one a character height in pixels; what no
    // 32-bit pixel size can express falls back to the smallest font.
    struct {
        const char* size;
        int pixels;
    } const cases[] = {
        {"12", 16},         {"-12", 12},       {"0", 1},
        {"-2147483648", 1}, {"2147483647", 1}, {"-2147483647", 2147483647},
    };
    for (const auto& c : cases) {
        TFont font;
        ApplyFont(Doc(std::string("<FONT><SIZE>") + c.size + "</SIZE></FONT>"), font,
                  std::string(kBase) + "/FONT");
        // 12 points give 16 pixels, four thirds, and -12 gives 12 pixels directly. 0, and sizes
        // whose pixel value has no 32-bit form (-2147483648 cannot be negated, 2147483647 points
        // overflow), give 1. -2147483647 can be negated and gives 2147483647.
        EXPECT_EQ(font.ToQFont().pixelSize(), c.pixels) << c.size;
    }
}

TEST(ApplyFont, MalformedColourSetsNothingElse) {
    TFont font;
    font.Size = 9;
    font.Name = "Before";
    EXPECT_THROW(ApplyFont(Doc("<FONT><COLOR>FF00</COLOR><SIZE>30</SIZE></FONT>"), font,
                           std::string(kBase) + "/FONT"),
                 EConvertError);
    // The COLOR exception leaves Size at 9 although SIZE said 30: nothing is set once the colour
    // fails.
    EXPECT_EQ(font.Size, 9);
    EXPECT_EQ(font.Name, "Before");
}

} // namespace
