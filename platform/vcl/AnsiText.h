#pragma once

#include "platform/rtl/AnsiStrings.h"

#include <QString>
#include <string_view>

namespace lurvika {

// The one way a launcher text reaches Qt: decoded with the code set of the C
// library's locale. Qt's own "local 8-bit" is UTF-8 on Unix whatever the
// locale, which would garble every text of a single-byte locale.
QString AnsiToQString(std::string_view text);

} // namespace lurvika
