/*
 * Converts between raw bytes and Z85 text in whole groups: four bytes, read as one big-endian
 * number, become five base-85 digits, most significant first. Both directions check the length
 * before anything else and return an error instead of padding, so empty input gives empty output.
 * Decoding looks digits up in a reverse table built at compile time from the string that encoding
 * indexes, so the two directions cannot drift apart.
 */
#include "support/z85.h"

#include <array>

namespace vantoro {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(kAlphabet.size() == 85);

constexpr std::array<int, 256> make_reverse() {
    std::array<int, 256> table{};
    // Minus one marks bytes outside the alphabet; zero would not do, as it is the value of the
    // digit '0'.
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return table;
}
constexpr std::array<int, 256> kReverse = make_reverse();

}  // namespace

Result<std::string> z85_encode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() % 4 != 0)
        return make_error("Z85 input length " + std::to_string(bytes.size()) + " is not a multiple of 4");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        // Filled from the back, because each remainder is the lowest digit left: 86 gives "00011".
        for (int d = 4; d >= 0; --d) {
            group[d] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

Result<std::vector<std::uint8_t>> z85_decode(std::string_view text) {
    if (text.size() % 5 != 0)
        return make_error("Z85 text length " + std::to_string(text.size()) + " is not a multiple of 5");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 5 * 4);
    for (std::size_t i = 0; i < text.size(); i += 5) {
        std::uint64_t value = 0;
        for (std::size_t d = 0; d < 5; ++d) {
            int digit = kReverse[static_cast<unsigned char>(text[i + d])];
            if (digit < 0) return make_error("Z85 text has an invalid character at offset " + std::to_string(i + d));
            value = value * 85 + static_cast<std::uint64_t>(digit);
        }
        // Five digits can reach 85^5 - 1 = 4437053124, more than 32 bits hold, so the sum is kept
        // in 64 bits and checked here.
        if (value > 0xffffffffu) return make_error("Z85 group at offset " + std::to_string(i) + " is out of range");
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    return out;
}

}  // namespace vantoro
