/*
 * Pins the Z85 codec to fixed vectors in both directions, then checks that bad lengths, characters
 * and values come back as failed results.
 */
#include "support/z85.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantoro {
namespace {

TEST(Z85, encodes_and_decodes_the_reference_vector) {
    const std::vector<std::uint8_t> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    auto text = z85_encode(bytes);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "HelloWorld");
    auto back = z85_decode("HelloWorld");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, bytes);
}

TEST(Z85, extreme_groups_round_trip) {
    // Lowest and highest 32-bit groups: zero still fills five digits.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    auto text = z85_encode(bytes);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "00000%nSc0");
    EXPECT_EQ(*z85_decode(*text), bytes);
}

TEST(Z85, rejects_malformed_input) {
    // Encoding takes whole four-byte groups, so three bytes fail.
    const std::vector<std::uint8_t> three = {1, 2, 3};
    EXPECT_FALSE(z85_encode(three).ok());
    EXPECT_FALSE(z85_decode("Hello!").ok());     // length not a multiple of 5
    // Five characters long, so only the quote can cause rejection.
    EXPECT_FALSE(z85_decode("Hell\"").ok());     // not in the alphabet
    // Each % is digit 82, giving 4331409002, which overflows 32 bits.
    EXPECT_FALSE(z85_decode("%%%%%").ok());      // above 2^32 - 1
}

}  // namespace
}  // namespace vantoro
