#pragma once

#include <string_view>

namespace lurvika {

class TControl;
struct TFont;

// Positions `control` from the placement block under `base`: RIGHT and
// "BOTTON" win over LEFT and TOP whenever their text is not empty, measured
// from the container's current size. Nothing is clamped.
void PlaceControl(std::string_view text, TControl& control, std::string_view base,
                  const TControl& container);

// Sets colour, size, face name and styles from the font block under `base`.
// Styles are only added. A malformed colour raises EConvertError before
// anything else of the font is set.
void ApplyFont(std::string_view text, TFont& font, std::string_view base);

} // namespace lurvika
