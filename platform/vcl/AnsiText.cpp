/*
 * Decodes the locale's code set into UTF-8 first, then builds the QString from those bytes.
 */
#include "platform/vcl/AnsiText.h"

namespace lurvika {

QString AnsiToQString(std::string_view text) {
    const std::string utf8 = AnsiToUtf8(text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace lurvika
