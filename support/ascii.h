#pragma once
// ASCII character rules for protocol text (header names, MIME types, language tags, key
// names): the same under every C locale, and bytes above 0x7F are never letters.
#include <string>
#include <string_view>

namespace vantoro {

// Over int, so a negative char or an end-of-input sentinel is simply not a letter.
constexpr bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
// C0 controls and DEL.
constexpr bool is_ascii_control(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_lowercase(std::string_view s);
std::string ascii_uppercase(std::string_view s);
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_icontains(std::string_view text, std::string_view word);

// Visible ASCII, space and tab only: a header value that reads as a string.
bool is_printable_ascii(std::string_view s);

// Without the spaces and tabs a header value may have around it.
std::string_view trim_header_whitespace(std::string_view s);

}  // namespace vantoro
