#include "bridge/request_work.h"

#include <numeric>

namespace vantoro {

bool parse_off_main(std::size_t input_bytes) { return input_bytes > kInlineParseLimit; }

std::size_t total_size(const std::vector<std::string>& pieces) {
    return std::accumulate(pieces.begin(), pieces.end(), std::size_t(0),
                           [](std::size_t n, const std::string& p) { return n + p.size(); });
}

std::string join_pieces(std::vector<std::string>& pieces) {
    std::string out;
    out.reserve(total_size(pieces));
    for (std::string& piece : pieces) {
        out += piece;
        std::string().swap(piece);
    }
    return out;
}

}  // namespace vantoro
