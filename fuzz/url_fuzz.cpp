// The URL parser: any input parses or fails cleanly, and what it prints parses back to
// the same text (the shell compares origins and start URLs by their serialisation).
#include "fuzz/fuzz_check.h"
#include "support/url.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::Fields fields{fuzz::as_text(data, size)};
    const std::string_view input = fields.next();
    const std::string_view base_text = fields.next();

    const Result<Url> base = parse_url(base_text.empty() ? "https://app.example/a/b?q#f" : base_text);
    const Result<Url> url = parse_url(input, base ? &*base : nullptr);
    if (!url) return 0;

    const std::string href = url->href();
    FUZZ_CHECK(href.starts_with(url->protocol()));
    for (unsigned char c : href) FUZZ_CHECK(c >= 0x20 && c < 0x7F);  // printable ASCII (opaque paths keep spaces)

    const Result<Url> again = parse_url(href);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again->href() == href);
    FUZZ_CHECK(again->origin() == url->origin());
    return 0;
}
