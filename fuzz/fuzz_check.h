#pragma once
// Invariant checks for the fuzz targets: a broken invariant aborts with the reason, so
// libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "invariant broken at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

namespace vantoro::fuzz {

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits fuzz input into fields at NUL bytes; missing fields are empty.
struct Fields {
    std::string_view rest;
    std::string_view next() {
        const std::size_t nul = rest.find('\0');
        std::string_view field = rest.substr(0, nul);
        rest = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
        return field;
    }
};

}  // namespace vantoro::fuzz
