#include "support/utf8.h"

#include <cstdint>
#include <cstring>

namespace vantoro {
namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

Utf8Sequence decode_utf8(std::string_view bytes, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(bytes[at]);
    if (b0 < 0x80) return {b0, 1, 0};
    std::size_t need;
    char32_t cp;
    // The second byte's range is narrowed where the lead byte allows overlong forms,
    // surrogates or code points past U+10FFFF, so the maximal subpart ends at the first
    // byte that cannot continue.
    unsigned char lower = 0x80, upper = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lower = 0xA0;
        if (b0 == 0xED) upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lower = 0x90;
        if (b0 == 0xF4) upper = 0x8F;
    } else {
        return {0, 0, 1};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (at + k >= bytes.size()) return {0, 0, k};
        const auto b = static_cast<unsigned char>(bytes[at + k]);
        if (b < lower || b > upper) return {0, 0, k};
        cp = (cp << 6) | (b & 0x3F);
        lower = 0x80;
        upper = 0xBF;
    }
    return {cp, need + 1, 0};
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // Pages are mostly ASCII: skip eight such bytes at a time.
        std::uint64_t word;
        if (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const Utf8Sequence seq = decode_utf8(bytes, i);
        if (seq.length == 0) return false;
        i += seq.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence seq = decode_utf8(bytes, i);
        if (seq.length == 0) {
            out += "\xEF\xBF\xBD";
            i += seq.invalid;
        } else {
            out.append(bytes.substr(i, seq.length));
            i += seq.length;
        }
    }
    return out;
}

std::size_t utf8_prefix_length(std::string_view bytes, std::size_t max_bytes) {
    if (bytes.size() <= max_bytes) return bytes.size();
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    // Back up over at most three continuation bytes (one sequence); following a longer run
    // could leave nothing of the text.
    std::size_t n = max_bytes;
    while (n > 0 && max_bytes - n < 3 && is_continuation(at(n))) --n;
    if (is_continuation(at(n))) n = max_bytes;
    return n;
}

}  // namespace vantoro
