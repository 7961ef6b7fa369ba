#pragma once
// The cookie database in the web view's data folder. The network layer keeps no cookie at
// all while the file is damaged, on every start, and says nothing the user would see: a
// damaged file is moved aside before the session opens it, and a fresh one is made.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shell/webview/downloads.h"

namespace vantoro {

// SQLite's header: the magic at its start, then the page size and page count at fixed
// places (big-endian).
inline constexpr std::size_t kDatabaseHeaderBytes = 100;

// Why a database file with these first bytes and this size is not one SQLite can use,
// none when it can. An empty file is a database with nothing in it yet.
std::optional<std::string> database_damage(std::span<const std::uint8_t> head, std::uint64_t size);

// What a database keeps beside it under its own name plus these; they go with it.
inline constexpr const char* kDatabaseCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The name a damaged database is moved to, beside it: "<name>.damaged", else the first
// free "<name>.damaged-<n>" from 2, free for the database and every companion.
std::string damaged_database_name(const std::string& path, const PathExists& exists);

// Checks the database at `path` and moves a damaged one aside with its companions; the
// line for standard error, none when the file is missing, sound, or left to SQLite.
std::optional<std::string> set_aside_damaged_database(const std::string& path);

// The start-up step the back ends call before the network session opens its cookie file.
void check_cookie_database(const std::string& path);

}  // namespace vantoro
