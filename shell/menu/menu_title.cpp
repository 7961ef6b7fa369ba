/*
 * Rewrites menu titles in which "&" marks the mnemonic letter. menu_application_name escapes a
 * name before titled_with_name puts it in a title, and the two label functions undo that escaping
 * for display.
 */
#include "shell/menu/menu_title.h"

namespace vantoro {

// "Cu&t" gives "Cut" and "A&&B" gives "A&B"; a lone "&" at the end vanishes.
std::string remove_mnemonics(std::string_view title) {
    std::string out;
    out.reserve(title.size());
    for (std::size_t i = 0; i < title.size(); ++i) {
        if (title[i] != '&') {
            out += title[i];
        } else if (i + 1 < title.size() && title[i + 1] == '&') {
            out += '&';
            // Steps over the second "&", which would otherwise be read as a marker of its own.
            ++i;
        }
    }
    return out;
}

std::string gtk_mnemonic_label(std::string_view title) {
    std::string out;
    out.reserve(title.size() + 2);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        if (c == '_') {
            out += "__";
        } else if (c != '&') {
            out += c;
        } else if (i + 1 < title.size() && title[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (i + 1 < title.size()) {
            // Requiring a following character keeps a trailing "&" from leaving a stray "_".
            out += '_';
        }
    }
    return out;
}

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::string menu_application_name(std::optional<std::string_view> reported) {
    if (!reported) return {};
    std::string_view name = *reported;
    while (!name.empty() && is_blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && is_blank(name.back())) name.remove_suffix(1);
    std::string out;
    for (char c : name) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string titled_with_name(std::string_view word, std::string_view menu_name) {
    std::string out(word);
    if (!menu_name.empty()) {
        out += ' ';
        out += menu_name;
    }
    return out;
}

}  // namespace vantoro
