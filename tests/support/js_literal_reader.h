#pragma once
// Test support: reads a single-quoted JavaScript string literal as an engine would, to
// check that the shell's answer literals read back exactly and cannot be left early.
#include <optional>
#include <string>
#include <string_view>

namespace vantoro::test {

inline void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The literal's value as UTF-8; nothing when the text is not exactly one literal that the
// shell could have written.
inline std::optional<std::string> read_js_literal(std::string_view lit) {
    if (lit.size() < 2 || lit.front() != '\'' || lit.back() != '\'') return std::nullopt;
    std::string out;
    const std::string_view body = lit.substr(1, lit.size() - 2);
    auto hex = [](std::string_view digits) -> std::optional<char32_t> {
        char32_t v = 0;
        for (char c : digits) {
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<char32_t>(c - 'A' + 10);
            else return std::nullopt;
        }
        return v;
    };
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;  // would end the literal
        if (body.compare(i, 3, "\xE2\x80\xA8") == 0 || body.compare(i, 3, "\xE2\x80\xA9") == 0) return std::nullopt;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i >= body.size()) return std::nullopt;  // a backslash escaping the closing quote
        switch (body[i]) {
            case '\\': out.push_back('\\'); break;
            case '\'': out.push_back('\''); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 'x': {
                auto v = hex(body.substr(i + 1, 2));
                if (!v || i + 2 >= body.size()) return std::nullopt;
                append_utf8(out, *v);
                i += 2;
                break;
            }
            case 'u': {
                auto v = hex(body.substr(i + 1, 4));
                if (!v || i + 4 >= body.size()) return std::nullopt;
                append_utf8(out, *v);
                i += 4;
                break;
            }
            default: return std::nullopt;  // we never write other escapes
        }
    }
    return out;
}

}  // namespace vantoro::test
