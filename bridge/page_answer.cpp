/*
 * Renders callback answers as one script that hands the page a list of id and value pairs, with a
 * lone answer taking the same path as a batch.
 */
#include "bridge/page_answer.h"

#include <charconv>

namespace vantoro {

std::size_t rendered_answer_size(const CallbackAnswer& answer) {
    char digits[10];
    // Ten digits hold the largest 32-bit id, so to_chars cannot run out of room. Id 7 with value
    // true gives 3 + 1 + 4 = 8; the comma between pairs is not counted.
    const auto end = std::to_chars(digits, digits + sizeof digits, answer.id).ptr;
    return 3 + static_cast<std::size_t>(end - digits) + answer.value.size();  // [id,value]
}

std::string render_answers(std::span<const CallbackAnswer> answers) {
    // The wrapper takes 42 characters and a pair at most 14 besides its value, so the reserve
    // covers the whole script.
    std::size_t size = 48;
    for (const CallbackAnswer& a : answers) size += a.value.size() + 16;
    std::string script;
    script.reserve(size);
    script += kAnswersOpen;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        if (i) script.push_back(',');
        script.push_back('[');
        script += std::to_string(answers[i].id);
        script.push_back(',');
        script += answers[i].value;
        script.push_back(']');
    }
    script += kAnswersClose;
    return script;
}

std::string PageAnswer::render() && {
    if (const CallbackAnswer* a = answer()) return render_answers(std::span(a, 1));
    return std::move(std::get<std::string>(entry_));
}

}  // namespace vantoro
