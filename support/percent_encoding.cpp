/*
 * Encodes and decodes percent escapes over raw bytes, with no knowledge of UTF-8 or URL structure.
 * Membership of the encode sets is worked out at compile time into one 256-entry table of bit
 * masks, so testing a byte costs one lookup and one AND. Encoding reads that table; decoding
 * ignores the sets and turns back any valid escape.
 */
#include "support/percent_encoding.h"

#include <array>
#include <cstdint>

namespace vantoro {
namespace {

constexpr std::uint16_t bit(EncodeSet s) { return static_cast<std::uint16_t>(s); }

constexpr bool is_one_of(unsigned char c, std::string_view chars) {
    return chars.find(static_cast<char>(c)) != std::string_view::npos;
}

// One table for all sets: entry b holds the bit of every set that encodes byte b.
constexpr std::array<std::uint16_t, 256> make_table() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
        const auto b = static_cast<unsigned char>(c);
        std::uint16_t m = 0;
        bool c0 = c < 0x20 || c > 0x7e;
        if (c0) m |= bit(EncodeSet::c0_control);
        if (c0 || is_one_of(b, " \"<>`")) m |= bit(EncodeSet::fragment);
        bool query = c0 || is_one_of(b, " \"#<>");
        if (query) m |= bit(EncodeSet::query);
        if (query || b == '\'') m |= bit(EncodeSet::special_query);
        // path builds on query, not special_query, so the apostrophe ends up in special_query and
        // form_urlencoded only: 8 + 128 = 136.
        bool path = query || is_one_of(b, "?^`{}");
        if (path) m |= bit(EncodeSet::path);
        bool userinfo = path || is_one_of(b, "/:;=@[\\]|");
        if (userinfo) m |= bit(EncodeSet::userinfo);
        bool component = userinfo || is_one_of(b, "$%&+,");
        if (component) m |= bit(EncodeSet::component);
        if (component || is_one_of(b, "!'()~")) m |= bit(EncodeSet::form_urlencoded);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          is_one_of(b, "-_.!~*'()");
        if (!unreserved) m |= bit(EncodeSet::uri_component);
        t[c] = m;
    }
    return t;
}

constexpr auto kTable = make_table();
constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) { return (kTable[byte] & bit(set)) != 0; }

void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set) {
    const std::uint16_t m = bit(set);
    // start is the first byte not yet copied, so runs of plain bytes are appended whole. For "a b"
    // with the path set, the space at index 1 flushes "a", adds %20 and moves start to 2; the
    // final append brings "b".
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (!(kTable[b] & m)) continue;
        out.append(bytes, start, i - start);
        const char esc[3] = {'%', kHex[b >> 4], kHex[b & 0xf]};
        out.append(esc, 3);
        start = i + 1;
    }
    out.append(bytes, start, bytes.size() - start);
}

std::string percent_encode_component(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    percent_encode_append(out, text, EncodeSet::uri_component);
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int hi, lo;
        // The bound guarantees that both digits exist, so a trailing "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && (hi = hex_value(text[i + 1])) >= 0 &&
            (lo = hex_value(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            // Stepping over the digits means output is not decoded again: "%2541" becomes "%41".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace vantoro
