/*
 * Pins down ASCII-only text helpers: case folding and comparison leave non-letters and UTF-8 bytes
 * alone, and the character classes give the same answers whatever C locale is active. The locale
 * test changes process-wide state and puts it back after its locale checks.
 */
#include "support/ascii.h"

#include <clocale>

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(Ascii, case_folds_only_ascii_letters) {
    EXPECT_EQ(ascii_lowercase("Content-TYPE"), "content-type");
    EXPECT_EQ(ascii_uppercase("gb-us"), "GB-US");
    EXPECT_EQ(ascii_lowercase("\xC3\x89t\xC3\xA9"), "\xC3\x89t\xC3\xA9");  // UTF-8 bytes stay as they are
    EXPECT_TRUE(ascii_iequals("Application/JSON", "application/json"));
    EXPECT_FALSE(ascii_iequals("application/json", "application/jsonx"));
    EXPECT_FALSE(ascii_iequals("[", "{"));  // 0x5B and 0x7B differ by the case bit but are not letters
    EXPECT_TRUE(ascii_icontains("Mesa LLVMpipe (LLVM 15)", "llvmpipe"));
    EXPECT_TRUE(ascii_icontains("anything", ""));
    EXPECT_FALSE(ascii_icontains("llvm", "llvmpipe"));
}

TEST(Ascii, classes_ignore_the_c_locale_and_bytes_above_ascii) {
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    // A later setlocale call may overwrite the string the query returned, so the name is copied
    // before the locale changes.
    const std::string saved = before ? before : "C";
    std::setlocale(LC_CTYPE, "");
    EXPECT_FALSE(is_ascii_alpha(static_cast<char>(0xE4)));  // a letter in Latin-1 locales
    EXPECT_FALSE(is_ascii_alpha(-1));
    EXPECT_TRUE(is_ascii_alpha('q'));
    EXPECT_TRUE(is_ascii_digit('7'));
    // Cut down to its low byte, 0x130 would be 0x30, the digit '0', so the argument has to be
    // judged at full width.
    EXPECT_FALSE(is_ascii_digit(0x130));
    std::setlocale(LC_CTYPE, saved.c_str());

    for (unsigned char c : {0x00, 0x1F, 0x7F}) EXPECT_TRUE(is_ascii_control(c)) << int(c);
    for (unsigned char c : {0x20, 0x7E, 0x80, 0xFF}) EXPECT_FALSE(is_ascii_control(c)) << int(c);

    EXPECT_TRUE(is_printable_ascii("text/plain; charset=utf-8\t~"));
    EXPECT_TRUE(is_printable_ascii(""));
    EXPECT_FALSE(is_printable_ascii("a\nb"));
    EXPECT_FALSE(is_printable_ascii("\x7F"));
    EXPECT_FALSE(is_printable_ascii("caf\xC3\xA9"));
}

}  // namespace
}  // namespace vantoro
