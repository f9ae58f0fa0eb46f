/*
 * Converts text between UTF-8 and the code set of the current locale, as nl_langinfo(CODESET)
 * reports it. Pure ASCII passes unchanged; under a UTF-8 locale only malformed bytes are replaced;
 * other code sets go through iconv. Each byte that cannot be converted becomes one U+FFFD in UTF-8
 * output or one kAnsiDefaultChar in ANSI output. ASCII-only and locale case helpers follow, plus a
 * case-insensitive replace that refuses any result longer than a given limit.
 */
#include "platform/rtl/AnsiStrings.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <memory>

namespace lurvika {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when
// the bytes there do not form one (overlong forms and surrogates included).
std::size_t Utf8SequenceLength(std::string_view s) {
    // `s` must not be empty; both callers check this before calling.
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80)
        return 1;
    std::size_t len;
    // lo and hi narrow the second byte only. After E0 it must be at least A0, which rejects
    // overlong forms; after ED at most 9F, which rejects surrogates; after F0 at least 90; after
    // F4 at most 8F, which caps at U+10FFFF. For example, E2 82 AC gives 3, and C0 80 gives 0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // For a cut-off sequence, only its first byte is replaced by the caller. The bytes after it
    // are examined again, and stray continuation bytes are replaced one by one.
    if (s.size() < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF))
            return 0;
    }
    return len;
}

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD"; // U+FFFD

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// `s` with every byte that starts no well-formed sequence replaced.
std::string ValidUtf8(std::string_view s, std::string_view replacement) {
    std::string out;
    out.reserve(s.size());
    // For example, "a\xFFb" becomes "a", the replacement, then "b".
    while (!s.empty()) {
        const std::size_t len = Utf8SequenceLength(s);
        if (len == 0) {
            out += replacement;
            s.remove_prefix(1);
        } else {
            out.append(s.substr(0, len));
            s.remove_prefix(len);
        }
    }
    return out;
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

AnsiString ConvertWithIconv(const char* codeset, std::string_view s) {
    const iconv_t raw = iconv_open(codeset, "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        // A code set that iconv does not know: keep what ASCII can say.
        AnsiString out;
        for (char c : s)
            out += static_cast<unsigned char>(c) < 0x80 ? c : kAnsiDefaultChar;
        return out;
    }
    // Closes the iconv descriptor on every return from here on.
    const std::unique_ptr<void, IconvCloser> cd(raw);

    AnsiString out;
    char buffer[256];
    while (!s.empty()) {
        const std::size_t len = Utf8SequenceLength(s);
        if (len == 0) {
            out += kAnsiDefaultChar;
            s.remove_prefix(1);
            continue;
        }
        // One character at a time, so that a character the code set lacks
        // costs exactly one default character and nothing around it.
        char* in = const_cast<char*>(s.data());
        std::size_t inLeft = len;
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        // Any failure, including a character the code set cannot represent, gives one default
        // character. The null call resets the conversion state for the next character.
        if (iconv(cd.get(), &in, &inLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
            out += kAnsiDefaultChar;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        } else {
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
        }
        s.remove_prefix(len);
    }
    return out;
}

// Converts the whole input in chunks of the buffer. E2BIG only means the buffer filled: the text
// so far is appended and the loop continues.
std::string DecodeWithIconv(const char* codeset, std::string_view s) {
    const iconv_t raw = iconv_open("UTF-8", codeset);
    if (raw == reinterpret_cast<iconv_t>(-1)) {
        // A code set that iconv does not know: keep what ASCII can say.
        std::string out;
        for (char c : s) {
            if (static_cast<unsigned char>(c) < 0x80)
                out += c;
            else
                out += kUtf8Replacement;
        }
        return out;
    }
    const std::unique_ptr<void, IconvCloser> cd(raw);
    std::string out;
    char buffer[1024];
    char* in = const_cast<char*>(s.data());
    std::size_t inLeft = s.size();
    while (inLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t done = iconv(cd.get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An undefined or cut-off sequence: one replacement for its first byte.
            out += kUtf8Replacement;
            // The bad byte is skipped so the loop moves forward; without this step iconv would
            // fail on the same byte forever.
            ++in;
            --inLeft;
            iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

} // namespace

std::string AnsiToUtf8(std::string_view ansi) {
    if (IsAscii(ansi))
        return std::string(ansi);
    const char* codeset = nl_langinfo(CODESET);
    // Only the exact name "UTF-8" takes this path; any other spelling goes through iconv.
    if (std::strcmp(codeset, "UTF-8") == 0)
        return ValidUtf8(ansi, kUtf8Replacement);
    return DecodeWithIconv(codeset, ansi);
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
    if (IsAscii(utf8))
        return AnsiString(utf8);
    const char* codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0)
        return ValidUtf8(utf8, std::string_view(&kAnsiDefaultChar, 1));
    return ConvertWithIconv(codeset, utf8);
}

// Uses the locale's toupper, unlike UpperCaseAscii, which folds only a to z.
char AnsiUpperChar(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string UpperCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool StartsTextAscii(std::string_view prefix, std::string_view text) {
    return text.size() >= prefix.size() &&
           UpperCaseAscii(text.substr(0, prefix.size())) == UpperCaseAscii(prefix);
}

// Replaces matches left to right without overlap, comparing with AnsiUpperChar. Returns false and
// leaves `text` unchanged when the result would pass maxLength. An empty pattern changes nothing.
// For example, "aXbx" with "x" replaced by "yy" becomes "ayybyy".
bool ReplaceAllIgnoreCase(AnsiString& text, std::string_view pattern, std::string_view replacement,
                          std::size_t maxLength) {
    if (pattern.empty())
        return true;
    const auto matchesAt = [&](std::size_t pos) {
        for (std::size_t i = 0; i < pattern.size(); ++i)
            if (AnsiUpperChar(text[pos + i]) != AnsiUpperChar(pattern[i]))
                return false;
        return true;
    };
    AnsiString out;
    std::size_t pos = 0;
    std::size_t copied = 0;
    // This bound keeps matchesAt inside `text`.
    while (pos + pattern.size() <= text.size()) {
        if (!matchesAt(pos)) {
            ++pos;
            continue;
        }
        out.append(text, copied, pos - copied);
        out.append(replacement);
        pos += pattern.size();
        copied = pos;
        // Stops building as soon as the result passes the limit.
        if (out.size() > maxLength)
            return false;
    }
    // Appends the tail after the last match, or the whole text when nothing matched.
    out.append(text, copied, AnsiString::npos);
    if (out.size() > maxLength)
        return false;
    text = std::move(out);
    return true;
}

} // namespace lurvika
