// The content sniffer and the extension table: every body and path gets a media type,
// and ".svg" paths never reach the sniffer.
#include <span>

#include "fuzz/fuzz_check.h"
#include "shell/scheme/content_type.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // The first line is a request path, the rest the body.
    const std::string_view text = fuzz::as_text(data, size);
    const std::size_t newline = text.find('\n');
    const std::string_view path = text.substr(0, newline);
    const std::span<const std::uint8_t> body =
        newline == std::string_view::npos ? std::span<const std::uint8_t>{}
                                          : std::span<const std::uint8_t>(data + newline + 1, size - newline - 1);

    const auto kind = sniff_content(body);
    if (kind) FUZZ_CHECK(!kind->media_type.empty());
    const std::string_view by_extension = content_type_for_extension(path);
    FUZZ_CHECK(!by_extension.empty());
    const std::string_view chosen = content_type_for(body, path);
    FUZZ_CHECK(!chosen.empty());
    if (path.ends_with(".svg") || !kind)
        FUZZ_CHECK(chosen == by_extension);
    else
        FUZZ_CHECK(chosen == kind->media_type);
    return 0;
}
