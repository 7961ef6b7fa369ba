#pragma once
// The embedded asset table: absolute path -> Brotli-compressed bytes, fixed at build time.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantoro {

class AssetTable {
public:
    struct Entry {
        std::string_view key;  // absolute path, e.g. "/index.html"; exact, case-sensitive
        std::span<const std::uint8_t> brotli;
    };
    AssetTable() = default;
    explicit AssetTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    const std::vector<Entry>& entries() const { return entries_; }

    // The decompressed content in a fresh buffer, or nothing when the key is absent or its
    // data does not decode. Nothing is cached: every call decompresses again.
    std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
    bool contains(std::string_view key) const;

    // Content-security-policy hashes (all pages, per HTML page); always empty in this
    // shell, which configures no policy.
    std::vector<std::string> global_csp_hashes;
    std::vector<std::pair<std::string, std::vector<std::string>>> html_csp_hashes;

private:
    const Entry* find(std::string_view key) const;
    std::vector<Entry> entries_;
};

// Decodes one complete Brotli stream; nothing when the data is damaged or truncated.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> data);

// The table compiled into this executable (generated from www/ at build time).
AssetTable embedded_assets();

}  // namespace vantoro
