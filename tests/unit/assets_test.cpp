/*
 * Checks lookups in a table of Brotli-compressed files, first the table built into the program and
 * then tables filled by the fixture's compressor. A lookup decompresses the stored bytes and
 * yields nothing for an unknown key or for data that doesn't decode exactly. A key can therefore
 * be present while its content counts as absent.
 */
#include "shell/scheme/assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "brotli_fixture.h"

namespace vantoro {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string as_text(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

TEST(EmbeddedAssets, root_page_decodes_to_the_offline_page_source) {
    AssetTable table = embedded_assets();
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].key, "/index.html");
    auto page = table.get("/index.html");
    ASSERT_TRUE(page);
    // Compared with the page on disk, so editing the page without rebuilding the embedded copy
    // fails here.
    EXPECT_EQ(as_text(*page), read_file(VANTORO_SOURCE_DIR "/www/index.html"));
    EXPECT_LT(table.entries()[0].brotli.size(), page->size());
    // Keys are exact: no case folding, no added or dropped slash.
    EXPECT_FALSE(table.get("/INDEX.html"));
    EXPECT_FALSE(table.get("index.html"));
}

TEST(AssetTable, damaged_or_truncated_data_counts_as_absent) {
    auto good = brotli_compress("hello, hello, hello");
    auto truncated = std::vector<std::uint8_t>(good.begin(), good.end() - 2);
    auto trailing = good;
    trailing.push_back(0x42);
    const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
    const std::vector<std::uint8_t> empty;
    AssetTable table({{"/good", good}, {"/truncated", truncated}, {"/trailing", trailing},
                      {"/garbage", garbage}, {"/empty", empty}});
    EXPECT_EQ(as_text(*table.get("/good")), "hello, hello, hello");
    for (const char* key : {"/truncated", "/trailing", "/garbage", "/empty"}) {
        EXPECT_FALSE(table.get(key)) << key;
        EXPECT_TRUE(table.contains(key)) << key;
    }
}

TEST(AssetTable, decodes_content_many_times_larger_than_its_compressed_form) {
    std::string big(200000, 'a');
    // 97 leaves 19 modulo 26, so the scattered letters run a, t, m and so on; the text repeats
    // heavily without being one single run.
    for (std::size_t i = 0; i < big.size(); i += 97) big[i] = static_cast<char>('a' + i % 26);
    auto packed = brotli_compress(big);
    ASSERT_LT(packed.size() * 8, big.size());
    AssetTable table({{"/big.txt", packed}});
    auto first = table.get("/big.txt");
    auto second = table.get("/big.txt");
    // Both results stay alive together, so equal addresses couldn't come from the first buffer
    // being freed and reused.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(as_text(*first), big);
    EXPECT_NE(first->data(), second->data());  // each lookup owns its buffer
}

}  // namespace
}  // namespace vantoro
