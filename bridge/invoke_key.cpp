/*
 * Draws a fixed number of random bytes from a pluggable entropy source and returns them as Z85
 * text, or an error if a read fails.
 */
#include "bridge/invoke_key.h"

#include <sys/random.h>  // getentropy, on glibc and macOS alike

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "support/z85.h"

namespace vantoro {
namespace {
constexpr std::size_t kKeyBytes = 16;
constexpr std::size_t kMaxPerCall = 256;  // getentropy's own limit
}  // namespace

EntropySource system_entropy() {
    return [](void* buffer, std::size_t length) { return ::getentropy(buffer, length); };
}

Result<std::string> generate_invoke_key(const EntropySource& entropy) {
    std::array<std::uint8_t, kKeyBytes> bytes{};
    // With 16 bytes the first chunk is min(256, 16) = 16, so one pass fills the array.
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t chunk = std::min(kMaxPerCall, bytes.size() - done);
        // Cleared so that a missing source reports "unknown error", not a stale errno.
        errno = 0;
        if (!entropy || entropy(bytes.data() + done, chunk) != 0) {
            const int err = errno;
            return make_error(std::string("failed to read from the random source: ") +
                              (err != 0 ? std::strerror(err) : "unknown error"));
        }
        done += chunk;
    }
    return z85_encode(bytes);
}

}  // namespace vantoro
