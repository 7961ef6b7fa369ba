#pragma once
// The app scheme's answers, and the one-shot callable that carries a scheme's answer.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "shell/scheme/app_scheme.h"
#include "support/scheme_answer.h"

namespace vantoro {

// The app scheme's answer with its delivery headers.
SchemeAnswer scheme_answer(SchemeResponse response);
// The answer to a request that could not be represented: 404, no headers, no body.
SchemeAnswer unrepresentable_request_answer();

// Callable once from any thread; a second call (or a call on a moved-from one) does nothing.
template <class Answer>
class OneShot {
public:
    OneShot() = default;
    explicit OneShot(std::function<void(Answer)> fn) : fn_(std::move(fn)) {}
    OneShot(OneShot&& other) noexcept : fn_(std::exchange(other.fn_, nullptr)) {}
    OneShot& operator=(OneShot&& other) noexcept {
        fn_ = std::exchange(other.fn_, nullptr);
        return *this;
    }
    OneShot(const OneShot&) = delete;
    OneShot& operator=(const OneShot&) = delete;

    void operator()(Answer answer) && {
        if (auto fn = std::exchange(fn_, nullptr)) fn(std::move(answer));
    }

private:
    std::function<void(Answer)> fn_;
};

// The app-scheme handler's worker hands the served response to one of these.
using Responder = OneShot<SchemeResponse>;
// A back end's request token bound to its answering path.
using SchemeResponder = OneShot<SchemeAnswer>;

}  // namespace vantoro
