#include "support/utf8.h"

#include <gtest/gtest.h>

namespace vantoro {
namespace {

TEST(Utf8, decodes_one_sequence_and_measures_the_invalid_subpart) {
    struct Case {
        std::string bytes;
        char32_t code_point;
        std::size_t length, invalid;
    };
    const Case cases[] = {
        // Valid: each length at its lowest and highest code point.
        {"A", U'A', 1, 0},
        {"\x7F", 0x7F, 1, 0},
        {"\xC2\x80", 0x80, 2, 0},
        {"\xDF\xBF", 0x7FF, 2, 0},
        {"\xE0\xA0\x80", 0x800, 3, 0},
        {"\xED\x9F\xBF", 0xD7FF, 3, 0},
        {"\xEE\x80\x80", 0xE000, 3, 0},
        {"\xE2\x80\xA8", 0x2028, 3, 0},
        {"\xEF\xBF\xBF", 0xFFFF, 3, 0},
        {"\xF0\x90\x80\x80", 0x10000, 4, 0},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, 0},
        {"\xC3\xA9\x80", 0xE9, 2, 0},  // only the first sequence is read
        // A lone continuation byte and lead bytes that can never start a sequence.
        {"\x80", 0, 0, 1},
        {"\xBF", 0, 0, 1},
        {"\xC0\x80", 0, 0, 1},
        {"\xC1\xBF", 0, 0, 1},
        {"\xF5\x80\x80\x80", 0, 0, 1},
        {"\xFF", 0, 0, 1},
        // Overlong three- and four-byte forms, surrogates, past U+10FFFF: the second byte
        // is already out of range.
        {"\xE0\x9F\xBF", 0, 0, 1},
        {"\xF0\x8F\xBF\xBF", 0, 0, 1},
        {"\xED\xA0\x80", 0, 0, 1},
        {"\xED\xBF\xBF", 0, 0, 1},
        {"\xF4\x90\x80\x80", 0, 0, 1},
        // Truncated or broken later: the valid prefix is one subpart.
        {"\xC3", 0, 0, 1},
        {"\xE2\x82", 0, 0, 2},
        {"\xE2\x82x", 0, 0, 2},
        {"\xF0\x9F\x98", 0, 0, 3},
        {"\xF0\x9F\x98\xC3", 0, 0, 3},
    };
    for (const auto& c : cases) {
        const Utf8Sequence seq = decode_utf8(c.bytes, 0);
        const std::string name = testing::PrintToString(c.bytes);
        EXPECT_EQ(seq.length, c.length) << name;
        EXPECT_EQ(seq.invalid, c.invalid) << name;
        if (c.length) {
            EXPECT_EQ(seq.code_point, c.code_point) << name;
        }
        EXPECT_EQ(is_valid_utf8(c.bytes), c.length == c.bytes.size()) << name;
    }
    // Decoding starts where asked, and an error deep in a long ASCII run is still found.
    EXPECT_EQ(decode_utf8("ab\xE2\x82\xAC", 2).code_point, 0x20AC);
    EXPECT_FALSE(is_valid_utf8(std::string(40, 'a') + "\xC0\xAF" + std::string(40, 'a')));
    EXPECT_TRUE(is_valid_utf8(""));
}

TEST(Utf8, lossy_repair_replaces_each_maximal_invalid_subpart_once) {
    struct Case {
        std::string in, out;
    };
    const Case lossy[] = {
        {"ok \xE2\x82\xAC", "ok \xE2\x82\xAC"},
        {"\xE2\x82", "\xEF\xBF\xBD"},
        {"\xE2\x82x", "\xEF\xBF\xBDx"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF0\x9F\x98\x80\xFF", "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
    };
    for (const auto& c : lossy) EXPECT_EQ(utf8_lossy(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Utf8, prefix_never_ends_inside_a_sequence) {
    struct Case {
        std::string bytes;
        std::size_t max, length;
    };
    const std::string euro = "\xE2\x82\xAC";
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 3, 3},
        {"a" + euro, 3, 1},
        {"a" + euro, 4, 4},
        {"a" + euro + "b", 2, 1},
        {"\xF0\x9F\x98\x80z", 3, 0},
        // Four continuation bytes are no sequence: cut where asked, not back to nothing.
        {"a\x80\x80\x80\x80\x80", 4, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8_prefix_length(c.bytes, c.max), c.length) << testing::PrintToString(c.bytes) << " " << c.max;
}

}  // namespace
}  // namespace vantoro
