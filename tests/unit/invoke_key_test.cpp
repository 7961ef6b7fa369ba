/*
 * Checks the invoke key generator, which takes 16 bytes from a random source and encodes them as
 * 20 Z85 characters, five for each four bytes. The source can be replaced by a callback that fills
 * a buffer and returns 0, or sets errno and returns -1, so that encoding and failure can both be
 * tested.
 */
#include "bridge/invoke_key.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string_view>

namespace vantoro {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(InvokeKey, is_twenty_z85_characters_and_new_each_time) {
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto key = generate_invoke_key();
        ASSERT_TRUE(key.ok()) << key.error().message;
        ASSERT_EQ(key->size(), 20u);
        EXPECT_EQ(key->find_first_not_of(kZ85Alphabet), std::string::npos) << *key;
        seen.insert(*key);
    }
    // The set drops duplicates, so a size of eight means that no key repeated.
    EXPECT_EQ(seen.size(), 8u);
}

TEST(InvokeKey, encodes_the_sixteen_bytes_the_source_gives) {
    std::size_t asked = 0;
    auto key = generate_invoke_key([&](void* buffer, std::size_t length) {
        asked += length;
        static const std::uint8_t bytes[16] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                               0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
        std::memcpy(buffer, bytes, length);
        return 0;
    });
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(*key, "HelloWorldHelloWorld");
    // The lengths are summed, so this bounds the total taken from the source.
    EXPECT_EQ(asked, 16u);
}

TEST(InvokeKey, entropy_failure_reports_the_system_error) {
    auto key = generate_invoke_key([](void*, std::size_t) {
        // The generator has to use errno before another call can overwrite it.
        errno = ENOSYS;
        return -1;
    });
    ASSERT_FALSE(key.ok());
    EXPECT_NE(key.error().message.find("random source"), std::string::npos) << key.error().message;
    EXPECT_NE(key.error().message.find(std::strerror(ENOSYS)), std::string::npos) << key.error().message;
}

}  // namespace
}  // namespace vantoro
