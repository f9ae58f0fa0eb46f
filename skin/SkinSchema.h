#pragma once

// Every expression that the launcher asks of a skin document, with the
// default that stands in when the document does not give the value. Nothing
// else in a document is ever read, so this header is the format's whole
// vocabulary; the skin format guide in docs/ describes the same elements.

#include "platform/rtl/Color.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lurvika::schema {

// A value's expression (or, for an item, the suffix after its number) and
// its default, one type per kind of value.
struct TTextValue {
    std::string_view Path;
    std::string_view Default;
};
struct TIntValue {
    std::string_view Path;
    std::int32_t Default;
};
struct TBoolValue {
    std::string_view Path;
    bool Default;
};
struct TColorValue {
    std::string_view Path;
    TColor Default;
};

// A flag is on only when its text is exactly this.
inline constexpr std::string_view kFlagOn = "1";

#define LURVIKA_ROOT "//MASTER/LURVIKA"

inline constexpr std::string_view kRootPath = LURVIKA_ROOT;

// Window values, in the order in which the window build reads them.
inline constexpr TTextValue kFullScreen{LURVIKA_ROOT "/FULLSCREEN/text()", "0"};
inline constexpr TIntValue kWidth{LURVIKA_ROOT "/WIDTH/text()", 1024};
inline constexpr TIntValue kHeight{LURVIKA_ROOT "/HEIGHT/text()", 768};
inline constexpr TIntValue kBorderSize{LURVIKA_ROOT "/BORDER/SIZE/text()", 0};
inline constexpr TColorValue kBorderColor{LURVIKA_ROOT "/BORDER/COLOR/text()", clBlack};
inline constexpr TColorValue kBackgroundColor{LURVIKA_ROOT "/BACKGROUND/COLOR/text()", clBlack};
inline constexpr std::string_view kBackgroundImage = LURVIKA_ROOT "/BACKGROUND/IMAGE";
inline constexpr TTextValue kBackgroundImageFileName{
    LURVIKA_ROOT "/BACKGROUND/IMAGE/FILENAME/text()", ""};
inline constexpr TBoolValue kBackgroundImageStretch{LURVIKA_ROOT "/BACKGROUND/IMAGE/STRETCH/text()",
                                                    true};
inline constexpr std::string_view kButtonClose = LURVIKA_ROOT "/BUTTONCLOSE";
inline constexpr TTextValue kButtonCloseLabel{LURVIKA_ROOT "/BUTTONCLOSE/LABEL/text()", ""};
inline constexpr TTextValue kButtonCloseHint{LURVIKA_ROOT "/BUTTONCLOSE/HINT/text()", ""};
inline constexpr TTextValue kButtonCloseImage{LURVIKA_ROOT "/BUTTONCLOSE/IMAGE/text()", ""};
inline constexpr TTextValue kButtonCloseVisible{LURVIKA_ROOT "/BUTTONCLOSE/VISIBLE/text()", "1"};

// The item lists' counted paths, in the order in which they are built.
inline constexpr std::string_view kLabels = LURVIKA_ROOT "/TJVLABEL";
inline constexpr std::string_view kLinks = LURVIKA_ROOT "/TTBXLINK2";
inline constexpr std::string_view kPictures = LURVIKA_ROOT "/TIMAGE";

#undef LURVIKA_ROOT

// Item values: suffixes after the counted path, "[" and the item's number.
// The placement block of an item hangs off the item itself.
inline constexpr std::string_view kItem = "]";
inline constexpr std::string_view kItemFont = "]/FONT";
inline constexpr TTextValue kItemImage{"]/IMAGE/text()", ""};
inline constexpr TTextValue kItemCaption{"]/CAPTION/text()", ""};

inline constexpr TColorValue kLabelShadowColor{"]/SHADOW/COLOR/text()", clWhite};
inline constexpr TIntValue kLabelShadowSize{"]/SHADOW/SIZE/text()", 0};
inline constexpr TIntValue kLabelShadowPosition{"]/SHADOW/POSITION/text()", 0};
inline constexpr TIntValue kLabelAngle{"]/ANGLE/text()", 0};

inline constexpr TIntValue kLinkWidth{"]/WIDTH/text()", 50};
inline constexpr TTextValue kLinkCommand{"]/COMMAND/text()", ""};
inline constexpr TIntValue kLinkShowWindows{"]/SHOWWINDOWS/text()", 2};
inline constexpr TIntValue kLinkStartMode{"]/STARTMODE/text()", 0};
inline constexpr TIntValue kLinkMarginBottom{"]/MARGINS/BOTTON/text()", 0};
inline constexpr TIntValue kLinkMarginLeft{"]/MARGINS/LEFT/text()", 0};
inline constexpr TIntValue kLinkMarginRight{"]/MARGINS/RIGHT/text()", 0};
inline constexpr TIntValue kLinkMarginTop{"]/MARGINS/TOP/text()", 0};

inline constexpr TTextValue kPictureFileName{"]/FILENAME/text()", ""};
inline constexpr TBoolValue kPictureAutoSize{"]/AUTOSIZE/text()", true};
inline constexpr TBoolValue kPictureCenter{"]/CENTER/text()", true};
inline constexpr TIntValue kPictureWidth{"]/WIDTH/text()", 0};
inline constexpr TIntValue kPictureHeight{"]/HEIGHT/text()", 0};

// Font block: suffixes after the block's base (an item path and "]/FONT").
inline constexpr TColorValue kFontColor{"/COLOR/text()", clBlack};
inline constexpr TIntValue kFontSize{"/SIZE/text()", 14};
inline constexpr TTextValue kFontName{"/NAME/text()", "Arial Black"};
inline constexpr std::string_view kFontStyles = "/STYLE";
inline constexpr std::int32_t kFontStyleDefault = -1;

// Placement block: suffixes after the placed element's path. "BOTTON" is the
// format's own spelling and must stay so.
inline constexpr std::string_view kPlaceLeft = "/LEFT/text()";
inline constexpr std::string_view kPlaceTop = "/TOP/text()";
inline constexpr std::string_view kPlaceBottom = "/BOTTON/text()";
inline constexpr std::string_view kPlaceRight = "/RIGHT/text()";

// The expression of a value of item n: counted path, "[", n, then the suffix.
inline std::string ItemPath(std::string_view countedPath, int n, std::string_view suffix) {
    std::string path;
    path.reserve(countedPath.size() + 12 + suffix.size());
    path.append(countedPath).append("[").append(std::to_string(n)).append(suffix);
    return path;
}

// The expression of style k of a font block.
inline std::string FontStylePath(std::string_view fontBase, int k) {
    std::string path;
    path.reserve(fontBase.size() + 24);
    path.append(fontBase)
        .append(kFontStyles)
        .append("[")
        .append(std::to_string(k))
        .append("]/text()");
    return path;
}

} // namespace lurvika::schema
