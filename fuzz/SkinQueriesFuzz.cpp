// Every query the window build makes, on any document text: typed values,
// counts, items and font blocks, by the launcher's own expressions.
#include "platform/rtl/Exceptions.h"
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <cstdint>

using namespace lurvika;
namespace s = schema;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Each colour query goes through here, so that an EConvertError from a malformed colour does
    // not stop the queries after it; any other exception still escapes.
    const auto color = [&](std::string_view path, TColor fallback) {
        try {
            XmlGetColor(text, path, fallback);
        } catch (const EConvertError&) {
            // a malformed colour is the document's error, as in the window build
        }
    };
    // The top-level settings come first, each with the schema's own default as its fallback, as
    // the window build reads them.
    XmlGetString(text, s::kFullScreen.Path, s::kFullScreen.Default);
    XmlGetInt(text, s::kWidth.Path, s::kWidth.Default);
    XmlGetInt(text, s::kHeight.Path, s::kHeight.Default);
    XmlGetInt(text, s::kBorderSize.Path, s::kBorderSize.Default);
    color(s::kBorderColor.Path, s::kBorderColor.Default);
    color(s::kBackgroundColor.Path, s::kBackgroundColor.Default);
    XmlGetString(text, s::kBackgroundImageFileName.Path, s::kBackgroundImageFileName.Default);
    XmlGetBool(text, s::kBackgroundImageStretch.Path, s::kBackgroundImageStretch.Default);
    XmlGetString(text, s::kButtonCloseLabel.Path, "");
    XmlGetString(text, s::kButtonCloseVisible.Path, s::kButtonCloseVisible.Default);
    // The same item queries run on every list, whether or not the list's items carry these fields.
    for (std::string_view list : {s::kLabels, s::kLinks, s::kPictures}) {
        // A few items of each list are enough: the expressions repeat.
        const std::int32_t count = XmlGetCount(text, list);
        // The read count is capped at three items: a count of 10 queries items 1 to 3, while a
        // count of 0 or less skips the list.
        for (std::int32_t n = 1; n <= count && n <= 3; ++n) {
            XmlGetString(text, s::ItemPath(list, n, s::kItemCaption.Path), "");
            XmlGetInt(text, s::ItemPath(list, n, s::kLinkMarginBottom.Path), 0);
            XmlGetBool(text, s::ItemPath(list, n, s::kPictureAutoSize.Path), true);
            color(s::ItemPath(list, n, s::kLabelShadowColor.Path), s::kLabelShadowColor.Default);
            // The font block's path is built once per item, and the paths of its colour, size and
            // styles are appended to it as text.
            const std::string font = s::ItemPath(list, n, s::kItemFont);
            color(font + std::string(s::kFontColor.Path), s::kFontColor.Default);
            XmlGetInt(text, font + std::string(s::kFontSize.Path), s::kFontSize.Default);
            const std::int32_t styles = XmlGetCount(text, font + std::string(s::kFontStyles));
            // At most four style entries are read, however many the document counts.
            for (std::int32_t k = 1; k <= styles && k <= 4; ++k)
                XmlGetInt(text, s::FontStylePath(font, k), s::kFontStyleDefault);
        }
    }
    return 0;
}
