#include "shared/Log.h"

#include <cstdio>

namespace lumo::Log {

namespace {
Sink& Capture() {
    static Sink sink;
    return sink;
}
}  // namespace

void SetCapture(Sink sink) { Capture() = std::move(sink); }

void Write(LogLevel level, std::string_view line) {
    if (Capture()) {
        Capture()(level, std::string(line));
        return;
    }
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    std::fprintf(stderr, "%s: %.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Info(std::string_view line) { Write(LogLevel::Info, line); }
void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Error(std::string_view line) { Write(LogLevel::Error, line); }

}  // namespace lumo::Log
