#pragma once

#include <string>
#include <string_view>

namespace lurvika {

// Texts are 8-bit strings in the code page of the running locale (the "ANSI
// code page"): UTF-8 on every normal desktop, a single-byte set elsewhere.
using AnsiString = std::string;

// The code page's replacement for a character that it cannot represent.
inline constexpr char kAnsiDefaultChar = '?';

// Converts UTF-8 text into the code page of the current C locale. Characters
// that the code page lacks, and bytes that are not valid UTF-8, each become
// kAnsiDefaultChar.
AnsiString Utf8ToAnsi(std::string_view utf8);

// Converts text in the code page of the current C locale into UTF-8. A byte
// sequence that the code page does not define becomes U+FFFD, one for each
// byte, so that nothing around it is lost.
std::string AnsiToUtf8(std::string_view ansi);

// Upper-cases one character the way the code page does; in a multi-byte code
// page only ASCII letters change.
char AnsiUpperChar(char c);

// Upper-cases the ASCII letters "a" to "z" and leaves every other byte alone.
std::string UpperCaseAscii(std::string_view text);

// True when `text` begins with `prefix`, ASCII letters compared without
// regard to case.
bool StartsTextAscii(std::string_view prefix, std::string_view text);

// Replaces every occurrence of `pattern` in `text` by `replacement`, found from
// left to right without overlapping, letters compared by AnsiUpperChar.
// Inserted text is not searched again. Gives false, leaving `text` as it was,
// when the result would be longer than `maxLength`.
bool ReplaceAllIgnoreCase(AnsiString& text, std::string_view pattern, std::string_view replacement,
                          std::size_t maxLength);

} // namespace lurvika
