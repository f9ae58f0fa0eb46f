/*
 * Sets a control's position and a font from a skin's XML text. Each value is read through the
 * XPath helpers at the caller's base path joined with a schema suffix. Values that are not found
 * fall back to 0 or to the schema's defaults.
 */
#include "skin/FunctionsSkins.h"

#include "platform/rtl/IntegerSyntax.h"
#include "platform/rtl/WrappingInt.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "skin/FunctionsXml.h"
#include "skin/SkinSchema.h"

#include <string>

namespace lurvika {

namespace s = schema;

namespace {

std::string Join(std::string_view base, std::string_view suffix) {
    std::string path;
    path.reserve(base.size() + suffix.size());
    return path.append(base).append(suffix);
}

} // namespace

void PlaceControl(std::string_view text, TControl& control, std::string_view base,
                  const TControl& container) {
    const AnsiString left = XmlGetString(text, Join(base, s::kPlaceLeft), "");
    const AnsiString top = XmlGetString(text, Join(base, s::kPlaceTop), "");
    const AnsiString bottom = XmlGetString(text, Join(base, s::kPlaceBottom), "");
    const AnsiString right = XmlGetString(text, Join(base, s::kPlaceRight), "");
    // The control's size must already be set, since it is subtracted here: container width 300,
    // control width 80 and RIGHT 10 give a left edge of 210; a RIGHT that is not an integer counts
    // as 0.
    if (!right.empty())
        control.SetLeft(
            WrapSub(WrapSub(container.Width(), control.Width()), StrToIntDef(right, 0)));
    else
        control.SetLeft(StrToIntDef(left, 0));
    if (!bottom.empty())
        control.SetTop(
            WrapSub(WrapSub(container.Height(), control.Height()), StrToIntDef(bottom, 0)));
    else
        control.SetTop(StrToIntDef(top, 0));
}

void ApplyFont(std::string_view text, TFont& font, std::string_view base) {
    font.Color = XmlGetColor(text, Join(base, s::kFontColor.Path), s::kFontColor.Default);
    font.Size = XmlGetInt(text, Join(base, s::kFontSize.Path), s::kFontSize.Default);
    font.Name = XmlGetString(text, Join(base, s::kFontName.Path), s::kFontName.Default);
    const std::int32_t styles = XmlGetCount(text, Join(base, s::kFontStyles));
    for (std::int32_t k = 1; k <= styles; ++k) {
        // Each listed style is read by its index, counted from 1, and masked to a byte; values
        // beyond the last style are skipped.
        const auto style = static_cast<std::uint8_t>(
            XmlGetInt(text, s::FontStylePath(base, k), s::kFontStyleDefault) & 0xFF);
        if (style <= static_cast<std::uint8_t>(TFontStyle::fsStrikeOut))
            font.Style.Include(static_cast<TFontStyle>(style));
    }
}

} // namespace lurvika
