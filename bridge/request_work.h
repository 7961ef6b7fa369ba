#pragma once
// Where the size-bound work of a bridge request runs. Parsing a body of many megabytes
// takes a second or more; on the main thread that would freeze every window, so large
// inputs are parsed on the task pool and only the checks, dispatch and engine calls stay
// on the main thread. Ordinary small calls stay inline and pay no thread hop.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/task_pool.h"

namespace vantoro {

// Inputs up to this many bytes are parsed where they arrive.
inline constexpr std::size_t kInlineParseLimit = 64 * 1024;
// A large body is read from the engine in pieces of this size, one per main-loop turn.
inline constexpr std::size_t kBodyReadChunk = 256 * 1024;
// A long posted string is converted from the engine's value in pieces of this many
// UTF-16 code units, one per main-loop turn (about a millisecond each).
inline constexpr std::size_t kMessageReadChunk = 256 * 1024;

bool parse_off_main(std::size_t input_bytes);

// The bytes of an input read in pieces, and the pieces joined, each freed as it is copied.
// A piece is any type that views as its bytes and frees them when reset to Piece{}.
template <class Piece>
std::size_t total_size(const std::vector<Piece>& pieces) {
    std::size_t size = 0;
    for (const Piece& piece : pieces) size += std::string_view(piece).size();
    return size;
}

template <class Piece>
std::string join_pieces(std::vector<Piece>& pieces) {
    std::string out;
    out.reserve(total_size(pieces));
    for (Piece& piece : pieces) {
        out += std::string_view(piece);
        piece = Piece{};
    }
    return out;
}

// How the back end reaches its main thread and the workers.
struct WorkPlaces {
    std::function<void(std::function<void()>)> to_main;  // runs a job on the main thread
    TaskPool* pool = nullptr;                            // null: the process-wide pool
};

// Runs parse() and then resume(result) on the main thread: both at once for a small
// input, otherwise parse() as a pool job and resume() posted back. parse must be pure.
template <class T>
void parse_then(std::size_t input_bytes, const WorkPlaces& places, std::function<T()> parse,
                std::function<void(T)> resume) {
    if (!parse_off_main(input_bytes)) return resume(parse());
    TaskPool& pool = places.pool ? *places.pool : async_task_pool();
    pool.spawn([parse = std::move(parse), resume = std::move(resume), to_main = places.to_main]() mutable {
        // std::function needs copyable jobs; the result travels in a shared box. resume
        // moves on, so whatever it holds is released on the main thread, never here.
        auto result = std::make_shared<T>(parse());
        to_main([resume = std::move(resume), result = std::move(result)]() { resume(std::move(*result)); });
    });
}

}  // namespace vantoro
