#pragma once
// The embedded asset table: absolute path -> Brotli-compressed bytes.
// (Skeleton: lookup is filled in by the app-scheme work.)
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
        std::string_view key;
        std::span<const std::uint8_t> brotli;
    };
    AssetTable() = default;
    explicit AssetTable(std::vector<Entry> entries) : entries_(std::move(entries)) {}

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace vantoro
