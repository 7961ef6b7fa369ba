/*
 * Compresses in one call into a buffer sized from the encoder's upper bound, then shrinks it to
 * the length the encoder wrote back through size.
 */
#pragma once
// Test helper: Brotli-compresses text the way the build-time packer does.
#include <brotli/encode.h>

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> brotli_compress(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}
