// Serving the app scheme from any request: the answer is 404 with nothing (a request the
// web view could not have sent), or 200/500 with exactly the fixed header set.
#include <brotli/encode.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "shell/scheme/app_scheme.h"
#include "shell/scheme/assets.h"

using namespace vantoro;

namespace {

// size is both input and output: the room in the buffer before the call, the number of bytes
// written after it, which is what the resize keeps.
std::vector<std::uint8_t> compress(std::string_view text) {
    std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<std::uint8_t> out(size);
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// A table without a root page (so misses answer 500), with a page of invalid UTF-8, a
// binary file and an entry whose data does not decode.
const AssetTable& small_table() {
    static const std::vector<std::uint8_t> page = compress("<p>\xff\xfe</p>");
    static const std::vector<std::uint8_t> png = compress("\x89PNG\r\n\x1a\n....");
    static const std::vector<std::uint8_t> broken = {0x1b, 0x00, 0x01};
    static const AssetTable table({{"/a.html", page}, {"/dir/index.html", page}, {"/b", png}, {"/broken", broken}});
    return table;
}

const AssetTable& embedded() {
    // Built on first use and kept, since the fuzzer calls the entry point many times in one
    // process.
    static const AssetTable table = embedded_assets();
    return table;
}

}  // namespace

// The low bit of the first byte picks the asset table, and the remaining bytes are cut into
// fields: URL, method, then header names and values in turn until nothing is left.
extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const bool use_embedded = data[0] & 1;
    fuzz::Fields fields{fuzz::as_text(data + 1, size - 1)};
    std::string url(fields.next());
    if (url.find("://") == std::string::npos) url.insert(0, "vantoro://localhost/");
    std::string method(fields.next());
    HeaderList headers;
    while (!fields.rest.empty()) {
        // Read in its own statement, because the order of evaluating function arguments is
        // unspecified and name and value could otherwise swap.
        std::string name(fields.next());
        headers.add(std::move(name), std::string(fields.next()));
    }

    const std::string origin = "https://app.example";
    Result<SchemeRequest> request = make_scheme_request(url, method, headers);
    SchemeResponse response = request ? serve_app_scheme(*request, use_embedded ? embedded() : small_table(), origin, "vantoro")
                                      : unrepresentable_request_response();

    if (!request) {
        FUZZ_CHECK(response.status == 404 && response.headers.empty() && response.body.empty());
        return 0;
    }
    FUZZ_CHECK(response.status == 200 || response.status == 500);
    // Two headers with both flags set means one of each; a repeated header would leave the other
    // flag false.
    FUZZ_CHECK(response.headers.size() == 2);
    bool saw_origin = false, saw_type = false;
    for (const auto& [name, value] : response.headers) {
        if (name == "Access-Control-Allow-Origin") {
            FUZZ_CHECK(value == origin);
            saw_origin = true;
        } else {
            FUZZ_CHECK(name == "Content-Type");
            saw_type = true;
        }
    }
    FUZZ_CHECK(saw_origin && saw_type);
    if (response.status == 500) {
        const std::string_view body(reinterpret_cast<const char*>(response.body.data()), response.body.size());
        FUZZ_CHECK(body.starts_with("asset not found: "));
    }

    // The delivered list is checked by position, so its order counts as well as its content. The
    // content length must be the body's byte count on error answers too.
    const HeaderList delivered = delivery_headers(response);
    FUZZ_CHECK(delivered.size() == 3);
    FUZZ_CHECK(delivered[0].first == "content-type");
    FUZZ_CHECK(delivered[1].first == "content-length" && delivered[1].second == std::to_string(response.body.size()));
    FUZZ_CHECK(delivered[2].first == "access-control-allow-origin" && delivered[2].second == origin);
    return 0;
}
