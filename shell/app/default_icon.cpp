#include "shell/app/default_icon.h"

#include <brotli/decode.h>

#include <memory>

namespace vantoro {
namespace {
// Rendered from icons/vantoro.svg by scripts/make-icons; the same picture as the bundle
// icons. Stored compressed: only the About panel shows it, and most runs never open it.
const std::uint8_t kPacked[] = {
#include "default_icon_pixels.inc"
};
constexpr std::size_t kPixelBytes = std::size_t{kDefaultIconSize} * kDefaultIconSize * 4;

std::span<const std::uint8_t> decode() {
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[kPixelBytes]);  // uninitialised: the decoder fills it
    std::size_t size = kPixelBytes;
    if (BrotliDecoderDecompress(sizeof kPacked, kPacked, &size, pixels.get()) != BROTLI_DECODER_RESULT_SUCCESS ||
        size != kPixelBytes)
        return {};
    return {pixels.release(), kPixelBytes};  // kept until exit, like the array it replaces
}
}  // namespace

std::span<const std::uint8_t> default_window_icon_rgba() {
    static const std::span<const std::uint8_t> pixels = decode();
    return pixels;
}
}  // namespace vantoro
