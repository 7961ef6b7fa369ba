/*
 * Tests how a cookie database file is judged damaged and how a damaged one is moved out of the
 * way. The first two tests need no disk: they pass header bytes with a claimed file size, or a
 * fixed set of taken names. The later ones put real files in a DataFolder, call the function and
 * compare what the folder then holds. Sound and nearly sound headers come from one builder, so a
 * case differs from a good file only in the field it is about.
 */
#include "shell/linux/cookie_database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace vantoro {
namespace {

namespace fs = std::filesystem;

// Stores the low count bytes of value, most significant first: 4096 with a count of 2 becomes
// 0x10, 0x00. The vector must already reach at + count, since nothing here grows it.
void put_big_endian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) bytes[at + i] = std::uint8_t(value >> (8 * (count - 1 - i)));
}

// The first 100 bytes of a database: page size field, page count, change counter and the
// counter's copy that makes the page count meant.
std::vector<std::uint8_t> header(std::uint32_t page_field, std::uint32_t pages, std::uint32_t valid_for = 1) {
    std::vector<std::uint8_t> h(kDatabaseHeaderBytes, 0);
    // Fifteen characters and the terminating null make up the sixteen bytes.
    std::memcpy(h.data(), "SQLite format 3", 16);
    // Two bytes cannot hold 65536, so that page size is written as 1, which the 65536-byte case
    // relies on.
    put_big_endian(h, 16, page_field, 2);
    h[18] = h[19] = 1;
    h[21] = 64;
    h[22] = h[23] = 32;
    // The counter is fixed at 1, so the default valid_for matches it and the page count is meant.
    // The case that passes 9 breaks the match, and its claim of 5 pages in a 2-page file is then
    // ignored.
    put_big_endian(h, 24, 1, 4);
    put_big_endian(h, 28, pages, 4);
    put_big_endian(h, 92, valid_for, 4);
    return h;
}

// A last page that is only partly there is tolerated: 3 claimed pages with 12,188 bytes are sound,
// while 8,192 bytes for 5 claimed pages are not.
TEST(CookieDatabase, a_file_is_damaged_when_its_header_or_size_cannot_be_a_database) {
    std::vector<std::uint8_t> text(kDatabaseHeaderBytes, 'x');
    std::vector<std::uint8_t> half = header(4096, 1);
    half.resize(50);
    const struct {
        const char* name;
        std::vector<std::uint8_t> head;
        std::uint64_t size;
        const char* damage;  // the start of the reason, or null when sound
    } cases[] = {
        {"empty", {}, 0, nullptr},
        {"one page", header(4096, 1), 4096, nullptr},
        {"last page short", header(4096, 3), 3 * 4096 - 100, nullptr},
        {"65536-byte pages", header(1, 1), 65536, nullptr},
        {"page count not meant", header(4096, 5, 9), 2 * 4096, nullptr},
        {"header cut", half, 50, "too short"},
        {"text", text, 4096, "not a database"},
        {"odd page size", header(1000, 1), 4096, "not a database"},
        {"small page size", header(256, 1), 4096, "not a database"},
        {"less than a page", header(4096, 1), 200, "cut short"},
        {"truncated", header(4096, 5), 2 * 4096, "cut short: 2 of its 5 pages"},
    };
    for (const auto& c : cases) {
        const auto damage = database_damage(c.head, c.size);
        if (!c.damage) {
            EXPECT_EQ(damage, std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(damage) << c.name;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(damage->rfind(c.damage, 0), 0u) << c.name << ": " << *damage;
        }
    }
}

// In the third case the name ending in -2 is itself free, but its journal name is not, so the
// counter moves on to 3.
TEST(CookieDatabase, the_moved_aside_name_is_free_for_the_file_and_its_companions) {
    const struct {
        std::set<std::string> taken;
        const char* name;
    } cases[] = {
        {{}, "/d/c.sqlite.damaged"},
        {{"/d/c.sqlite.damaged"}, "/d/c.sqlite.damaged-2"},
        {{"/d/c.sqlite.damaged", "/d/c.sqlite.damaged-2-journal"}, "/d/c.sqlite.damaged-3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(damaged_database_name("/d/c.sqlite", [&](const std::string& p) { return c.taken.count(p) > 0; }),
                  c.name);
}

// A real folder for one test at a time. The process id keeps parallel test processes apart, but
// two of these alive in one process would share the path. dir must stay declared before db, which
// is built from it.
struct DataFolder {
    fs::path dir = fs::temp_directory_path() / ("vantoro-cookies-" + std::to_string(getpid()));
    std::string db = (dir / "cookies.sqlite").string();
    DataFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~DataFolder() { fs::remove_all(dir); }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call looks at it.
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST(CookieDatabase, a_damaged_file_is_moved_aside_with_its_journal_and_never_over_an_earlier_one) {
    DataFolder f;
    // Longer than a header, so the reason is the content and not the length.
    const std::string garbage(5000, 'g');
    DataFolder::write(f.db, garbage);
    // An empty journal does not save the file from being judged damaged, unlike the one with
    // content in the next test.
    DataFolder::write(f.db + "-journal", "");
    DataFolder::write(f.db + ".damaged", "an earlier one");

    const auto line = set_aside_damaged_database(f.db);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "vantoro: the cookie file " + f.db + " was damaged (not a database); it is kept as " + f.db +
                         ".damaged-2 and a fresh one is made");
    EXPECT_FALSE(fs::exists(f.db));
    EXPECT_FALSE(fs::exists(f.db + "-journal"));
    EXPECT_EQ(DataFolder::read(f.db + ".damaged-2"), garbage);
    EXPECT_TRUE(fs::exists(f.db + ".damaged-2-journal"));
    EXPECT_EQ(DataFolder::read(f.db + ".damaged"), "an earlier one");
}

TEST(CookieDatabase, missing_empty_sound_and_journalled_files_are_left_as_they_are) {
    DataFolder f;
    EXPECT_EQ(set_aside_damaged_database(f.db), std::nullopt);
    EXPECT_FALSE(fs::exists(f.db));

    DataFolder::write(f.db, "");
    EXPECT_EQ(set_aside_damaged_database(f.db), std::nullopt);

    const std::vector<std::uint8_t> h = header(4096, 1);
    std::string sound(h.begin(), h.end());
    sound.resize(4096, '\0');
    DataFolder::write(f.db, sound);
    EXPECT_EQ(set_aside_damaged_database(f.db), std::nullopt);

    // A half-written one with its journal: SQLite puts it back from the journal itself.
    DataFolder::write(f.db, std::string(sound, 0, 2048));
    // The journal needs content here: 2,048 bytes are less than the one 4,096-byte page the header
    // claims.
    DataFolder::write(f.db + "-journal", "pages from before");
    EXPECT_EQ(set_aside_damaged_database(f.db), std::nullopt);
    EXPECT_EQ(DataFolder::read(f.db).size(), 2048u);
    // The database and its journal are the only entries, so no moved-aside copy was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator{}), 2);
}

}  // namespace
}  // namespace vantoro
