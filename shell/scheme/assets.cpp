/*
 * Looks up embedded files by exact key and unpacks them on demand: get finds the entry, then hands
 * its bytes to brotli_decompress.
 */
#include "shell/scheme/assets.h"

#include <brotli/decode.h>

#include <memory>

namespace vantoro {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> data) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return std::nullopt;

    // Start at the compressed length and grow; the assets are small.
    std::vector<std::uint8_t> out(data.empty() ? 1 : data.size());
    const std::uint8_t* next_in = data.data();
    std::size_t avail_in = data.size();
    std::size_t written = 0;
    for (;;) {
        // Recomputed on each pass because resize may move the buffer; written keeps the position
        // across passes.
        std::uint8_t* next_out = out.data() + written;
        std::size_t avail_out = out.size() - written;
        BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                                              &avail_out, &next_out, nullptr);
        written = out.size() - avail_out;
        switch (r) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (avail_in != 0) return std::nullopt;  // trailing garbage after the stream
                out.resize(written);
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // 100 compressed bytes start with a 100-byte buffer, which grows to 200, then 400;
                // bytes already written are kept.
                out.resize(out.size() * 2);
                break;
            // All input was offered at once, so there is nothing more to feed the decoder.
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return std::nullopt;
        }
    }
}

// A linear scan in which the first of two equal keys wins; the pointer leads into entries_.
const AssetTable::Entry* AssetTable::find(std::string_view key) const {
    for (const Entry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

bool AssetTable::contains(std::string_view key) const { return find(key) != nullptr; }

// A missing key and undecodable data look the same to the caller, so contains can be true where
// get gives nothing.
std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
    const Entry* e = find(key);
    if (!e) return std::nullopt;
    return brotli_decompress(e->brotli);
}

}  // namespace vantoro
