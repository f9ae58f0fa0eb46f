#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <cstddef>
#include <string_view>

namespace lurvika {

// Expansion stops after this many passes, or before a pass that would make
// the text longer than kExpandMaxLength, and gives the text as it then
// stands: a variable whose value names itself cannot hang the launcher or
// exhaust its memory.
inline constexpr int kExpandMaxPasses = 64;
inline constexpr std::size_t kExpandMaxLength = std::size_t{1} << 20;

// Replaces %NAME% pairs by the values of the environment variables so named
// (undefined ones by the empty text). The first "%" always pairs with the
// next; each pass replaces every occurrence of that pair, letters compared
// without regard to case, then the search starts over from the beginning.
AnsiString ExpandEnvVars(std::string_view text);

} // namespace lurvika
