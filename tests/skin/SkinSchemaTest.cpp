/*
 * Checks the skin schema's XPath builders and constants against libxml2 and the XmlGet helpers.
 * Item paths put a 1-based index after the list element and append a suffix. Every composed
 * expression must compile. A sample document with one label, link and picture reads back as
 * expected, with defaults filling in absent elements.
 */
#include "skin/SkinSchema.h"

#include "skin/FunctionsXml.h"

#include <gtest/gtest.h>
#include <libxml/xpath.h>
#include <string>

using namespace lurvika;
namespace s = lurvika::schema;

namespace {

// ItemPath puts "[n]" after the list path and then appends the suffix, so list TJVLABEL, index 2
// and suffix "/CAPTION/text()" give ".../TJVLABEL[2]/CAPTION/text()". FontStylePath adds
// "/STYLE[n]/text()" to a font path.
TEST(SkinSchema, ItemPathsNumberTheItem) {
    EXPECT_EQ(s::ItemPath(s::kLabels, 2, s::kItemCaption.Path),
              "//MASTER/LURVIKA/TJVLABEL[2]/CAPTION/text()");
    EXPECT_EQ(s::ItemPath(s::kPictures, 10, s::kItem), "//MASTER/LURVIKA/TIMAGE[10]");
    const std::string font = s::ItemPath(s::kLinks, 1, s::kItemFont);
    EXPECT_EQ(font, "//MASTER/LURVIKA/TTBXLINK2[1]/FONT");
    EXPECT_EQ(s::FontStylePath(font, 3), "//MASTER/LURVIKA/TTBXLINK2[1]/FONT/STYLE[3]/text()");
}

TEST(SkinSchema, EveryExpressionCompiles) {
    // An empty suffix leaves just the indexed item prefix, so the item-relative suffixes below can
    // be joined to it one by one.
    const std::string item = s::ItemPath(s::kLabels, 1, "");
    const std::string font = item + std::string(s::kItemFont);
    const std::string expressions[] = {
        std::string(s::kFullScreen.Path),
        std::string(s::kWidth.Path),
        std::string(s::kHeight.Path),
        std::string(s::kBorderSize.Path),
        std::string(s::kBorderColor.Path),
        std::string(s::kBackgroundColor.Path),
        std::string(s::kBackgroundImageFileName.Path),
        std::string(s::kBackgroundImageStretch.Path),
        std::string(s::kBackgroundImage) + std::string(s::kPlaceBottom),
        std::string(s::kButtonCloseLabel.Path),
        std::string(s::kButtonCloseHint.Path),
        std::string(s::kButtonCloseImage.Path),
        std::string(s::kButtonCloseVisible.Path),
        std::string(s::kButtonClose) + std::string(s::kPlaceRight),
        item + std::string(s::kItem),
        item + std::string(s::kItemImage.Path),
        item + std::string(s::kLabelShadowColor.Path),
        item + std::string(s::kLabelShadowSize.Path),
        item + std::string(s::kLabelShadowPosition.Path),
        item + std::string(s::kLabelAngle.Path),
        item + std::string(s::kLinkCommand.Path),
        item + std::string(s::kLinkShowWindows.Path),
        item + std::string(s::kLinkStartMode.Path),
        item + std::string(s::kLinkMarginBottom.Path),
        item + std::string(s::kLinkMarginLeft.Path),
        item + std::string(s::kLinkMarginRight.Path),
        item + std::string(s::kLinkMarginTop.Path),
        item + std::string(s::kPictureFileName.Path),
        item + std::string(s::kPictureAutoSize.Path),
        item + std::string(s::kPictureCenter.Path),
        item + std::string(s::kPictureHeight.Path),
        font + std::string(s::kFontColor.Path),
        font + std::string(s::kFontSize.Path),
        font + std::string(s::kFontName.Path),
        s::FontStylePath(font, 1),
        s::ItemPath(s::kLabels, 1, s::kItem) + std::string(s::kPlaceLeft),
        s::ItemPath(s::kLabels, 1, s::kItem) + std::string(s::kPlaceTop)};
    // Compiling only checks the syntax of each joined path; a null result fails with the
    // expression printed.
    for (const std::string& e : expressions) {
        xmlXPathCompExprPtr compiled = xmlXPathCompile(reinterpret_cast<const xmlChar*>(e.c_str()));
        EXPECT_NE(compiled, nullptr) << e;
        xmlXPathFreeCompExpr(compiled);
    }
}

// The example document of the skin format guide, read through the schema.
TEST(SkinSchema, ExampleDocumentReadsAsDocumented) {
    // Only one of each item type is present, and several optional elements are left out so that
    // their schema defaults are exercised below.
    const std::string doc =
        "<MASTER><LURVIKA>"
        "<WIDTH>800</WIDTH><HEIGHT>600</HEIGHT>"
        "<BORDER><SIZE>4</SIZE><COLOR>3366CC</COLOR></BORDER>"
        "<BACKGROUND><COLOR>FFFFFF</COLOR>"
        "<IMAGE><FILENAME>skin\\back.jpg</FILENAME><STRETCH>1</STRETCH></IMAGE></BACKGROUND>"
        "<BUTTONCLOSE><HINT>Quit</HINT><RIGHT>8</RIGHT><TOP>8</TOP></BUTTONCLOSE>"
        "<TJVLABEL><CAPTION>Welcome</CAPTION>"
        "<FONT><COLOR>000080</COLOR><SIZE>20</SIZE><STYLE>0</STYLE><STYLE>1</STYLE></FONT>"
        "<LEFT>40</LEFT><TOP>30</TOP></TJVLABEL>"
        "<TTBXLINK2><CAPTION>Editor</CAPTION><COMMAND>C:\\Tools\\editor.exe</COMMAND>"
        "<SHOWWINDOWS>1</SHOWWINDOWS><LEFT>40</LEFT><BOTTON>40</BOTTON></TTBXLINK2>"
        "<TIMAGE><FILENAME>logo.png</FILENAME><RIGHT>10</RIGHT><BOTTON>10</BOTTON></TIMAGE>"
        "</LURVIKA></MASTER>";
    // Reads a text value, falling back to the schema entry's own default when the path matches
    // nothing.
    const auto str = [&](const s::TTextValue& v) { return XmlGetString(doc, v.Path, v.Default); };
    // Always picks the first item, since the document holds exactly one of each.
    const auto item = [&](std::string_view list, std::string_view suffix) {
        return s::ItemPath(list, 1, suffix);
    };

    // The document has no FULLSCREEN element, so the value read is not the on flag.
    EXPECT_NE(str(s::kFullScreen), s::kFlagOn);
    EXPECT_EQ(XmlGetInt(doc, s::kWidth.Path, s::kWidth.Default), 800);
    EXPECT_EQ(XmlGetInt(doc, s::kHeight.Path, s::kHeight.Default), 600);
    EXPECT_EQ(XmlGetInt(doc, s::kBorderSize.Path, s::kBorderSize.Default), 4);
    // "3366CC" is read as hexadecimal red, green, blue, giving RGB(0x33, 0x66, 0xCC).
    EXPECT_EQ(XmlGetColor(doc, s::kBorderColor.Path, s::kBorderColor.Default),
              RGB(0x33, 0x66, 0xCC));
    EXPECT_EQ(XmlGetColor(doc, s::kBackgroundColor.Path, 0), clWhite);
    EXPECT_EQ(str(s::kBackgroundImageFileName), "skin\\back.jpg");
    EXPECT_TRUE(XmlGetBool(doc, s::kBackgroundImageStretch.Path, false));
    // BUTTONCLOSE has no LABEL element, so the value read is empty.
    EXPECT_EQ(str(s::kButtonCloseLabel), "");
    EXPECT_EQ(str(s::kButtonCloseHint), "Quit");
    // There is no VISIBLE element, so the default applies, and it must equal the on flag.
    EXPECT_EQ(str(s::kButtonCloseVisible), s::kFlagOn);
    // XmlGetText returns the raw text of the RIGHT element, "8", with no conversion.
    EXPECT_EQ(XmlGetText(doc, std::string(s::kButtonClose) + std::string(s::kPlaceRight)), "8");

    EXPECT_EQ(XmlGetCount(doc, s::kLabels), 1);
    EXPECT_EQ(XmlGetString(doc, item(s::kLabels, s::kItemCaption.Path), ""), "Welcome");
    const std::string labelFont = item(s::kLabels, s::kItemFont);
    EXPECT_EQ(XmlGetColor(doc, labelFont + std::string(s::kFontColor.Path), 0), RGB(0, 0, 0x80));
    // The label's FONT has no NAME element, so the schema default "Arial Black" is returned.
    EXPECT_EQ(XmlGetString(doc, labelFont + std::string(s::kFontName.Path), s::kFontName.Default),
              "Arial Black");
    // Both STYLE elements are counted; STYLE[2] in XPath is the second one, whose text is 1.
    EXPECT_EQ(XmlGetCount(doc, labelFont + std::string(s::kFontStyles)), 2);
    EXPECT_EQ(XmlGetInt(doc, s::FontStylePath(labelFont, 2), s::kFontStyleDefault), 1);
    // There is no shadow colour element, so the default applies, and it must be white.
    EXPECT_EQ(
        XmlGetColor(doc, item(s::kLabels, s::kLabelShadowColor.Path), s::kLabelShadowColor.Default),
        clWhite);

    EXPECT_EQ(XmlGetCount(doc, s::kLinks), 1);
    EXPECT_EQ(XmlGetString(doc, item(s::kLinks, s::kLinkCommand.Path), ""),
              "C:\\Tools\\editor.exe");
    // SHOWWINDOWS is present with 1, so the fallback of 2 is not used.
    EXPECT_EQ(XmlGetInt(doc, item(s::kLinks, s::kLinkShowWindows.Path), 2), 1);
    EXPECT_EQ(XmlGetInt(doc, item(s::kLinks, s::kLinkStartMode.Path), s::kLinkStartMode.Default),
              0);
    // The link has no width element, so its default of 50 is read.
    EXPECT_EQ(XmlGetInt(doc, item(s::kLinks, s::kLinkWidth.Path), s::kLinkWidth.Default), 50);

    EXPECT_EQ(XmlGetCount(doc, s::kPictures), 1);
    EXPECT_EQ(XmlGetString(doc, item(s::kPictures, s::kPictureFileName.Path), ""), "logo.png");
    // AUTOSIZE is absent, so the schema default must be true for this to pass.
    EXPECT_TRUE(
        XmlGetBool(doc, item(s::kPictures, s::kPictureAutoSize.Path), s::kPictureAutoSize.Default));
}

} // namespace
