#pragma once
// Z85 text encoding (ZeroMQ RFC 32): four bytes become five printable characters.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace vantoro {

// Encodes a byte string whose length is a multiple of 4.
Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

// Decodes a Z85 string whose length is a multiple of 5.
Result<std::vector<std::uint8_t>> z85_decode(std::string_view text);

}  // namespace vantoro
