#include "shell/linux/cookie_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "support/diagnostics.h"
#include "support/file_moves.h"

namespace vantoro {
namespace {

constexpr char kDatabaseMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
constexpr std::size_t kPageSizeAt = 16, kChangeCounterAt = 24, kPageCountAt = 28, kValidForAt = 92;
constexpr std::uint32_t kLargestPage = 65536;
// Names tried before giving up on a folder whose names keep being taken.
constexpr int kAsideAttempts = 16;

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
    return value;
}

// A journal or log with something in it: SQLite puts the database back from it first.
bool has_pending_log(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal"}) {
        struct stat st{};
        if (stat((path + suffix).c_str(), &st) == 0 && st.st_size > 0) return true;
    }
    return false;
}

// Reads the first bytes without blocking on whatever is at the path. Nothing there, or
// nothing readable, is left to the network layer.
std::optional<std::string> damage_of(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return "not a file";
    }
    std::array<std::uint8_t, kDatabaseHeaderBytes> head{};
    std::size_t got = 0;
    while (got < head.size()) {
        const ssize_t n = pread(fd, head.data() + got, head.size() - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    return database_damage(std::span(head.data(), got), std::uint64_t(st.st_size));
}

}  // namespace

std::optional<std::string> database_damage(std::span<const std::uint8_t> head, std::uint64_t size) {
    if (size == 0) return std::nullopt;
    if (size < kDatabaseHeaderBytes || head.size() < kDatabaseHeaderBytes) return "too short to be a database";
    if (std::memcmp(head.data(), kDatabaseMagic, sizeof kDatabaseMagic) != 0) return "not a database";
    std::uint32_t page = big_endian(head, kPageSizeAt, 2);
    if (page == 1) page = kLargestPage;
    if (page < 512 || page > kLargestPage || (page & (page - 1)) != 0) return "not a database: no such page size";
    if (size < page) return "cut short: not even one whole page";
    // The page count is meant only while the change counter matches its own copy.
    const std::uint32_t pages = big_endian(head, kPageCountAt, 4);
    const std::uint64_t pages_in_file = (size + page - 1) / page;
    if (pages != 0 && big_endian(head, kChangeCounterAt, 4) == big_endian(head, kValidForAt, 4) &&
        pages > pages_in_file)
        return "cut short: " + std::to_string(pages_in_file) + " of its " + std::to_string(pages) + " pages are there";
    return std::nullopt;
}

std::string damaged_database_name(const std::string& path, const PathExists& exists) {
    const auto free_name = [&](const std::string& name) {
        if (exists(name)) return false;
        for (const char* suffix : kDatabaseCompanionSuffixes)
            if (exists(name + suffix)) return false;
        return true;
    };
    std::string name = path + ".damaged";
    for (unsigned long n = 2; !free_name(name); ++n) name = path + ".damaged-" + std::to_string(n);
    return name;
}

std::optional<std::string> set_aside_damaged_database(const std::string& path) {
    const std::optional<std::string> damage = damage_of(path);
    if (!damage || has_pending_log(path)) return std::nullopt;
    const std::string what = "vantoro: the cookie file " + path + " was damaged (" + *damage + ")";
    for (int attempt = 0; attempt < kAsideAttempts; ++attempt) {
        const std::string aside = damaged_database_name(path, path_entry_exists);
        const Result<bool> moved = rename_without_replacing(path, aside);
        if (!moved) return what + " and cannot be moved aside: " + moved.error().message;
        if (!*moved) continue;  // the name was taken meanwhile
        // A log left beside the fresh database would be played into it.
        for (const char* suffix : kDatabaseCompanionSuffixes)
            if (path_entry_exists(path + suffix)) (void)rename_without_replacing(path + suffix, aside + suffix);
        return what + "; it is kept as " + aside + " and a fresh one is made";
    }
    return what + " and cannot be moved aside: every name for it was taken";
}

void check_cookie_database(const std::string& path) {
    if (const auto line = set_aside_damaged_database(path)) report_diagnostic("cookies", *line);
}

}  // namespace vantoro
