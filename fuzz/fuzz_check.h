#pragma once
// Invariant checks for the fuzz targets: a broken invariant aborts with the reason, so
// libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string>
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

// Inputs past libFuzzer's length limit, for the size and depth caps: a field that starts
// with byte 0x01 stands for its rest (or "[" when empty) repeated to (n + 1) * 16 KiB
// bytes, n being its second byte; up to 4 MiB, so both sides of every cap are reached.
inline std::string expand(std::string_view field) {
    if (field.size() < 2 || field[0] != '\x01') return std::string(field);
    const std::size_t length = (static_cast<unsigned char>(field[1]) + 1u) * 16384u;
    std::string_view unit = field.substr(2);
    if (unit.empty()) unit = "[";
    std::string out;
    out.reserve(length + unit.size());
    while (out.size() < length) out.append(unit);
    out.resize(length);
    return out;
}

}  // namespace vantoro::fuzz
