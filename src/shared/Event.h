#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace lumo {

// A list of callbacks. Raising walks a copy, so a handler may add or remove handlers (itself too).
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Add(Handler h) {
        const Token t = ++lastToken;
        handlers.emplace_back(t, std::move(h));
        return t;
    }
    bool Remove(Token t) {
        for (auto it = handlers.begin(); it != handlers.end(); ++it) {
            if (it->first == t) {
                handlers.erase(it);
                return true;
            }
        }
        return false;
    }
    void Clear() { handlers.clear(); }
    size_t Count() const { return handlers.size(); }

    void operator()(Args... args) const {
        const auto copy = handlers;
        for (const auto& [token, h] : copy) {
            if (h) h(args...);
        }
    }

private:
    std::vector<std::pair<Token, Handler>> handlers;
    Token lastToken = 0;
};

}  // namespace lumo
