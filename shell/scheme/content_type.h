#pragma once
// Content types for app-scheme answers: a sniffer over a body's first bytes and the
// fallback table keyed by the request path's extension.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vantoro {

// One kind the sniffer knows: its media type and its usual extension.
struct SniffedKind {
    std::string_view media_type;
    std::string_view extension;
};

// The first kind (in the fixed order of 95 binary formats, then HTML, XML and shell
// script) whose signature matches the start of the body.
std::optional<SniffedKind> sniff_content(std::span<const std::uint8_t> body);

// Media type from the extension table: the text after the last "." (or the whole path),
// matched exactly; anything unknown is "text/html".
std::string_view content_type_for_extension(std::string_view request_path);

// The app scheme's choice: ".svg" paths skip the sniffer; otherwise a sniffed kind wins,
// then the extension table.
std::string_view content_type_for(std::span<const std::uint8_t> body, std::string_view request_path);

}  // namespace vantoro
