// The message endpoint and the answer literal: a posted string is reported, refused or
// ignored, never granted; a subframe's post gets nothing, an unnamed frame's unreadable
// post no script; every answer script keeps the key out and the literal shut.
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/input_limits.h"
#include "bridge/message_endpoint.h"
#include "fuzz/fuzz_check.h"
#include "support/utf8.h"
#include "tests/support/js_literal_reader.h"

using namespace vantoro;

namespace {

const std::string kKey = "K3y#of-the!shell:0123";

struct Endpoint {
    PermissionTable table;
    ChannelStore channels;
    Dispatcher dispatcher{kKey, table, "vantoro", "localhost",
                          [](std::string_view line) { FUZZ_CHECK(line.find(kKey) == std::string_view::npos); }};
    Endpoint() { register_builtin_groups(dispatcher, channels); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    static Endpoint endpoint;
    const unsigned flags = data[0];
    const std::string_view input = fuzz::as_text(data + 1, size - 1);

    // The literal: exactly one string, equal to the text when the text is UTF-8.
    const std::string literal = js_single_quoted_literal(input);
    const std::optional<std::string> read = test::read_js_literal(literal);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(is_valid_utf8(*read));
    if (is_valid_utf8(input)) FUZZ_CHECK(*read == input);

    const std::string console = render_console_error(input);
    FUZZ_CHECK(console.starts_with("console.error(\"") && console.ends_with("\")"));
    FUZZ_CHECK(nlohmann::json::parse(console.substr(14, console.size() - 15), nullptr, false).is_string());

    // The message: the raw input, or (to reach dispatch more often) a well-formed message
    // around the input as the command.
    fuzz::Fields fields{input};
    std::string text = fuzz::expand(fields.next());
    const std::string frame_url = (flags & 1) ? "vantoro://localhost/index.html" : "https://evil.example/x";
    if (flags & 2) {
        nlohmann::json message = {{"cmd", utf8_lossy(text)}, {"callback", 1}, {"error", 2},
                                  {"payload", utf8_lossy(fuzz::expand(fields.next()))}};
        message[std::string(kInvokeKeyField)] = (flags & 4) ? kKey : utf8_lossy(fields.next());
        text = message.dump();
    }
    // Only the page itself can put the key where an answer echoes it.
    const bool key_in_input = input.find(kKey) != std::string_view::npos;

    const PostingFrame frame = (flags & 48) == 16   ? PostingFrame::Subframe
                               : (flags & 48) == 32 ? PostingFrame::Unknown
                                                    : PostingFrame::Main;

    std::vector<std::string> scripts;
    handle_posted_message(
        text, frame_url, {"main", "main"}, endpoint.dispatcher,
        [&](PageAnswer script) { scripts.push_back(std::move(script).render()); }, frame);
    FUZZ_CHECK(scripts.size() <= 1);
    if (frame == PostingFrame::Subframe) {
        FUZZ_CHECK(scripts.empty());
        return 0;
    }

    const Result<PostedMessage> parsed = parse_posted_message(text);
    if (!parsed) {
        if (frame == PostingFrame::Main)
            FUZZ_CHECK(scripts.size() == 1 && scripts[0] == render_console_error(parsed.error().message));
        else
            FUZZ_CHECK(scripts.empty());
        return 0;
    }
    FUZZ_CHECK(request_size_fits(text.size()));
    if (parsed->invoke_key != kKey) {
        FUZZ_CHECK(scripts.empty());
        return 0;
    }
    // Nothing is granted: the error callback runs, never the success one.
    FUZZ_CHECK(scripts.size() == 1);
    const std::string prefix = "window.__VANTORO_BRIDGE__.runCallbacks([[" + std::to_string(parsed->error) + ",";
    FUZZ_CHECK(scripts[0].starts_with(prefix));
    if (!key_in_input) FUZZ_CHECK(scripts[0].find(kKey) == std::string::npos);
    return 0;
}
