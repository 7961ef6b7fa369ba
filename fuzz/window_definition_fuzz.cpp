// The window-definition reader over any JSON: a definition or an error, never an
// exception; and the small readers it is built from.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_check.h"
#include "shell/window/window_definition.h"

using namespace vantoro;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzz::as_text(data, size);

    const Result<Rgba> colour = parse_hex_colour(text);
    if (colour) {
        const std::size_t digits = text.size() - (text.starts_with('#') ? 1 : 0);
        FUZZ_CHECK(digits == 3 || digits == 6 || digits == 8);
    }
    (void)read_window_url(text);

    const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return 0;
    const Result<WindowDefinition> definition = read_window_definition(json);
    if (definition) {
        // Reading is a function of the JSON alone.
        const Result<WindowDefinition> again = read_window_definition(json);
        FUZZ_CHECK(again.ok() && *again == *definition);
    }
    return 0;
}
