#pragma once
// What goes to a page: answers to its calls, kept as data until they are rendered together,
// and plain scripts that go as they are.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace vantoro {

// One answer for the page: the id of the callback to run (the success or the error one)
// and its value as script text (JSON, or a JSON.parse call for a long object or array).
struct CallbackAnswer {
    std::uint32_t id = 0;
    std::string value;
};

// The page script that runs the answers' callbacks in order: one call of the bridge with
// a single JSON argument, a shape the engine runs without compiling it as a program.
// It is kAnswersOpen, the "[id,value]" pairs separated by commas, then kAnswersClose.
inline constexpr std::string_view kAnswersOpen = "window.__VANTORO_BRIDGE__.runCallbacks([";
inline constexpr std::string_view kAnswersClose = "])";
std::string render_answers(std::span<const CallbackAnswer> answers);
// The length render_answers gives one more answer within a call.
std::size_t rendered_answer_size(const CallbackAnswer& answer);

// One answer or one plain script bound for a page.
class PageAnswer {
public:
    PageAnswer(std::string script) : entry_(std::move(script)) {}
    PageAnswer(const char* script) : entry_(std::string(script)) {}
    PageAnswer(CallbackAnswer answer) : entry_(std::move(answer)) {}

    // The answer, or null for a plain script.
    CallbackAnswer* answer() { return std::get_if<CallbackAnswer>(&entry_); }
    const CallbackAnswer* answer() const { return std::get_if<CallbackAnswer>(&entry_); }
    // The script on its own: an answer as a call of its own.
    std::string render() &&;

private:
    std::variant<std::string, CallbackAnswer> entry_;
};

}  // namespace vantoro
