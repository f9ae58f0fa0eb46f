/*
 * Checks conversion between UTF-8 and the current locale's code page in both directions, and the
 * ASCII-only case and replace helpers. Each conversion test sets its locale through a ScopedLocale
 * that lasts for the test or case. When Active reports the locale missing, a test asserts, skips
 * or records a failure, so a missing locale is always reported instead of being quietly accepted.
 */
#include "platform/rtl/AnsiStrings.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>
#include <string>

using namespace lurvika;

namespace {

TEST(Utf8ToAnsi, UnderUtf8LocaleKeepsEveryCharacter) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.Active());
    // Under a UTF-8 code set, valid text passes through byte for byte.
    EXPECT_EQ(Utf8ToAnsi("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xC3\xA9 \xE2\x82\xAC");
    // Bytes that are not UTF-8 each become the default character.
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b\xC3"),
              "a?b?");
    // The three bytes are each rejected on their own, so three question marks come out, not one.
    EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "???"); // a surrogate is not a character
}

TEST(Utf8ToAnsi, CharactersTheCodePageLacksBecomeQuestionMarks) {
    ScopedLocale locale("C");
    ASSERT_TRUE(locale.Active());
    EXPECT_EQ(Utf8ToAnsi("plain ascii"), "plain ascii");
    // Each multi-byte character becomes a single question mark, not one per byte, so the text
    // shrinks to "Caf?", a space, "?" and the "!".
    EXPECT_EQ(Utf8ToAnsi("Caf\xC3\xA9 \xE2\x82\xAC!"), "Caf? ?!");
}

TEST(Utf8ToAnsi, SingleByteCodePageGetsItsOwnBytes) {
    ScopedLocale locale("en_US.ISO-8859-1");
    // Skips instead of failing, because this locale is not generated on every machine.
    if (!locale.Active())
        GTEST_SKIP() << "locale en_US.ISO-8859-1 is not generated on this machine";
    // e acute exists in Latin-1, the euro sign does not.
    EXPECT_EQ(Utf8ToAnsi("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xE9 ?");
}

// Texts of the locale's code page decoded to UTF-8, the one way they reach
// the window: each byte the code page does not define becomes U+FFFD.
TEST(AnsiToUtf8, DecodesWithTheLocalesCodeSet) {
    struct {
        const char* locale;
        std::string ansi, utf8;
    } const cases[] = {
        {"C.UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"C.UTF-8",
         "a\xFF"
         "b\xC3",
         "a\xEF\xBF\xBD"
         "b\xEF\xBF\xBD"},
        {"C.UTF-8", "plain", "plain"},
        {"en_US.ISO-8859-1", "Caf\xE9", "Caf\xC3\xA9"},
        {"en_US.ISO-8859-1", "\xFF\xA4", "\xC3\xBF\xC2\xA4"},
        {"C", "Caf\xE9!", "Caf\xEF\xBF\xBD!"}, // ASCII defines no byte above 127
    };
    // A missing locale adds a failure and moves on, so the other cases still run.
    for (const auto& c : cases) {
        ScopedLocale locale(c.locale);
        if (!locale.Active()) {
            ADD_FAILURE() << "locale " << c.locale << " is not generated (scripts/install-deps.sh)";
            continue;
        }
        EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.locale << ": " << c.ansi;
    }
}

TEST(AnsiToUtf8, RoundTripsEveryLatin1Character) {
    ScopedLocale locale("en_US.ISO-8859-1");
    ASSERT_TRUE(locale.Active()) << "locale en_US.ISO-8859-1 is not generated";
    std::string all;
    // Bytes 1 to 255, each once; Latin-1 defines every one of them, so decoding and encoding again
    // must give back the same string.
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(AnsiStrings, StartsTextAsciiIgnoresCaseOfLettersOnly) {
    EXPECT_TRUE(StartsTextAscii("/CONF:", "/conf:x"));
    EXPECT_TRUE(StartsTextAscii("/CONF:", "/CoNf:"));
    EXPECT_FALSE(StartsTextAscii("/CONF:", "/CONF"));
    EXPECT_FALSE(StartsTextAscii("/CONF:", "-CONF:x"));
    // Only a to z change case; bytes above 127 stay as they are.
    EXPECT_EQ(UpperCaseAscii("ab\xC3\xA9z"), "AB\xC3\xA9Z");
}

TEST(AnsiStrings, ReplaceAllIgnoreCaseDoesNotRescanInsertedText) {
    std::string text = "%a%-%A%";
    // Both "%a%" and "%A%" match. Scanning resumes after each inserted "%A%%A%", so the matches
    // inside the new text are not replaced again.
    ASSERT_TRUE(ReplaceAllIgnoreCase(text, "%A%", "%A%%A%", 100));
    EXPECT_EQ(text, "%A%%A%-%A%%A%");

    std::string overlapping = "aaa";
    // Matches are taken left to right without overlap: the first "aa" becomes "b" and the last "a"
    // is left.
    ASSERT_TRUE(ReplaceAllIgnoreCase(overlapping, "aa", "b", 100));
    EXPECT_EQ(overlapping, "ba");
}

TEST(AnsiStrings, ReplaceAllIgnoreCaseRefusesToGrowPastTheLimit) {
    std::string text = "xx";
    // The limit bounds the result's length. Two replacements give 10 bytes, so a limit of 9 fails
    // and leaves the text unchanged, while 10 is accepted.
    EXPECT_FALSE(ReplaceAllIgnoreCase(text, "x", "12345", 9));
    EXPECT_EQ(text, "xx");
    EXPECT_TRUE(ReplaceAllIgnoreCase(text, "x", "12345", 10));
    EXPECT_EQ(text, "1234512345");
}

} // namespace
