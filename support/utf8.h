#pragma once
// UTF-8: the one decoder of a sequence, validation, lossy repair and cutting at a
// sequence boundary.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantoro {

// One decoded sequence. A valid one has `length` 1 to 4 and its `code_point`; an invalid
// one has `length` 0 and `invalid` the length of the maximal invalid subpart (at least 1),
// the bytes one U+FFFD replaces as browsers decode.
struct Utf8Sequence {
    char32_t code_point = 0;
    std::size_t length = 0;
    std::size_t invalid = 0;
};

// Decodes the sequence at bytes[at] (at < bytes.size()). Overlong forms, surrogates and
// code points above U+10FFFF are invalid.
Utf8Sequence decode_utf8(std::string_view bytes, std::size_t at);

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes as UTF-8, replacing each maximal invalid subpart with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The longest prefix length not above max_bytes that does not end inside a sequence:
// max_bytes backed up over at most three continuation bytes. Bytes that are not UTF-8 anyway
// (a longer run of continuation bytes) are cut at max_bytes.
std::size_t utf8_prefix_length(std::string_view bytes, std::size_t max_bytes);

}  // namespace vantoro
