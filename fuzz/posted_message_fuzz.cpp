// The message endpoint and the answer literal: a posted string is reported, refused or
// ignored, never granted; every answer script keeps the key out and the literal shut.
#include <optional>
#include <string>
#include <vector>

#include "bridge/command_groups.h"
#include "bridge/message_endpoint.h"
#include "fuzz/fuzz_check.h"
#include "support/percent_encoding.h"

using namespace vantoro;

namespace {

const std::string kKey = "K3y#of-the!shell:0123";

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads one single-quoted literal as a JavaScript engine would; nothing when the text is
// not exactly one literal.
std::optional<std::string> read_literal(std::string_view lit) {
    if (lit.size() < 2 || lit.front() != '\'' || lit.back() != '\'') return std::nullopt;
    const std::string_view body = lit.substr(1, lit.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;
        if (body.compare(i, 3, "\xE2\x80\xA8") == 0 || body.compare(i, 3, "\xE2\x80\xA9") == 0) return std::nullopt;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (++i >= body.size()) return std::nullopt;
        const char e = body[i];
        const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 0;
        if (digits) {
            if (i + digits >= body.size()) return std::nullopt;
            char32_t v = 0;
            for (std::size_t k = 1; k <= digits; ++k) {
                const int d = hex_digit(body[i + k]);
                if (d < 0) return std::nullopt;
                v = v * 16 + static_cast<char32_t>(d);
            }
            append_utf8(out, v);
            i += digits;
        } else if (e == '\\' || e == '\'') {
            out.push_back(e);
        } else if (e == 'n') {
            out.push_back('\n');
        } else if (e == 'r') {
            out.push_back('\r');
        } else {
            return std::nullopt;
        }
    }
    return out;
}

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
    const std::optional<std::string> read = read_literal(literal);
    FUZZ_CHECK(read.has_value());
    FUZZ_CHECK(is_valid_utf8(*read));
    if (is_valid_utf8(input)) FUZZ_CHECK(*read == input);

    const std::string console = render_console_error(input);
    FUZZ_CHECK(console.starts_with("console.error(\"") && console.ends_with("\")"));
    FUZZ_CHECK(nlohmann::json::parse(console.substr(14, console.size() - 15), nullptr, false).is_string());

    // The message: the raw input, or (to reach dispatch more often) a well-formed message
    // around the input as the command.
    fuzz::Fields fields{input};
    std::string text(fields.next());
    const std::string frame_url = (flags & 1) ? "vantoro://localhost/index.html" : "https://evil.example/x";
    if (flags & 2) {
        nlohmann::json message = {{"cmd", utf8_lossy(text)}, {"callback", 1}, {"error", 2},
                                  {"payload", utf8_lossy(fields.next())}};
        message[std::string(kInvokeKeyField)] = (flags & 4) ? kKey : utf8_lossy(fields.next());
        text = message.dump();
    }
    // Only the page itself can put the key where an answer echoes it.
    const bool key_in_input = input.find(kKey) != std::string_view::npos;

    std::vector<std::string> scripts;
    handle_posted_message(text, frame_url, {"main", "main"}, endpoint.dispatcher,
                          [&](std::string script) { scripts.push_back(std::move(script)); });
    FUZZ_CHECK(scripts.size() <= 1);

    const Result<PostedMessage> parsed = parse_posted_message(text);
    if (!parsed) {
        FUZZ_CHECK(scripts.size() == 1 && scripts[0] == render_console_error(parsed.error().message));
        return 0;
    }
    if (parsed->invoke_key != kKey) {
        FUZZ_CHECK(scripts.empty());
        return 0;
    }
    // Nothing is granted: the error callback runs, never the success one.
    FUZZ_CHECK(scripts.size() == 1);
    const std::string prefix = "window.__VANTORO_BRIDGE__.runCallback(" + std::to_string(parsed->error) + ", ";
    FUZZ_CHECK(scripts[0].starts_with(prefix));
    if (!key_in_input) FUZZ_CHECK(scripts[0].find(kKey) == std::string::npos);
    return 0;
}
