/*
 * Hands one file's text or error from the thread that calls Finish to the one that polls, with a
 * mutex over the shared fields. Whichever comes first, Finish or a Done call at or past the
 * deadline, settles the answer.
 */
#include "engine/core/TextRequest.h"

namespace lumo {

TextRequest::TextRequest(std::string p, int timeout)
    : path(std::move(p)), timeoutMs(timeout),
      deadline(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout)) {}

bool TextRequest::Done() {
    std::lock_guard<std::mutex> g(lock);
    // The deadline is noticed only here: until a poll passes it, a late Finish still succeeds.
    if (!done && std::chrono::steady_clock::now() >= deadline) {
        done = true;
        error = "reading " + path + " timed out after " + std::to_string(timeoutMs) + " ms";
    }
    return done;
}

bool TextRequest::Ok() {
    std::lock_guard<std::mutex> g(lock);
    return done && ok;
}

std::string TextRequest::Text() {
    std::lock_guard<std::mutex> g(lock);
    return text;
}

std::string TextRequest::Error() {
    std::lock_guard<std::mutex> g(lock);
    return error;
}

void TextRequest::Finish(bool success, std::string textOrError) {
    std::lock_guard<std::mutex> g(lock);
    if (done) return;
    done = true;
    ok = success;
    (success ? text : error) = std::move(textOrError);
}

}  // namespace lumo
