#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace lumo {

enum class LogLevel { Info, Warning, Error };

// The game's log: lines go to stderr; tests may capture them. Callers start each line with a
// bracketed area tag ("[Save] ...").
//
// Lines often carry text from outside (reward keys, server messages, file contents), so every
// line is made safe here, for every caller, before it reaches stderr or the capture:
// control characters, bytes that are not UTF-8, Unicode line separators and direction controls
// are escaped (a value can never start a line of its own or reorder the rest of it), and a line
// longer than MaxLine keeps its first and last bytes around a note of how much was cut.
namespace Log {

inline constexpr size_t MaxLine = 1000;

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(LogLevel level, std::string_view line);

// The line as Write emits it.
std::string Sanitize(std::string_view line);

// While a capture is set, lines go to it instead of stderr. Pass nullptr to restore.
using Sink = std::function<void(LogLevel, const std::string&)>;
void SetCapture(Sink sink);

}  // namespace Log
}  // namespace lumo
