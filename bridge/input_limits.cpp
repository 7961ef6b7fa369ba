/*
 * Measures bracket nesting in one pass that builds nothing, and hands text to the JSON parser only
 * when it passes, with parser exceptions turned into error results.
 */
#include "bridge/input_limits.h"

#include <string>

namespace vantoro {

bool request_size_fits(std::size_t bytes) { return bytes <= kMaxRequestBytes; }

bool json_depth_within(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > max_depth) return false;
                break;
            case ']':
            case '}':
                // Stops at zero: for "][" the unsigned count would otherwise wrap and end at 0
                // instead of 1.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

Result<nlohmann::json> parse_bounded_json(std::string_view text) {
    if (!json_depth_within(text))
        return make_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return make_error(e.what());
    }
}

}  // namespace vantoro
