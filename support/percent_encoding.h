#pragma once
// Percent-encoding and decoding of URL text.
#include <cstdint>
#include <string>
#include <string_view>

namespace vantoro {

// The byte sets that URL parsing encodes; each is a superset of the one before it
// except where noted. Bytes >= 0x80 are in every set.
enum class EncodeSet : std::uint16_t {
    c0_control = 1u << 0,      // C0 controls and above tilde
    fragment = 1u << 1,        // + space " < > `
    query = 1u << 2,           // c0_control + space " # < >
    special_query = 1u << 3,   // query + '
    path = 1u << 4,            // query + ? ^ ` { }
    userinfo = 1u << 5,        // path + / : ; = @ [ \ ] |
    component = 1u << 6,       // userinfo + $ % & + ,
    form_urlencoded = 1u << 7, // component + ! ' ( ) ~
    uri_component = 1u << 8,   // everything but A-Z a-z 0-9 - _ . ! ~ * ' ( )
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `bytes` to `out`, writing each byte of `set` as %XX (upper-case hex).
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);

// Like encodeURIComponent, byte for byte (invalid UTF-8 is encoded as its bytes, not refused).
std::string percent_encode_component(std::string_view text);

// %XX sequences become their byte; a '%' not followed by two hex digits stays as is.
std::string percent_decode(std::string_view text);

}  // namespace vantoro
