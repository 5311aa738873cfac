#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace lumo {

enum class LogLevel { Info, Warning, Error };

// The game's log: lines go to stderr; tests may capture them. Callers start each line with a
// bracketed area tag ("[Save] ...").
namespace Log {

void Info(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
void Write(LogLevel level, std::string_view line);

// While a capture is set, lines go to it instead of stderr. Pass nullptr to restore.
using Sink = std::function<void(LogLevel, const std::string&)>;
void SetCapture(Sink sink);

}  // namespace Log
}  // namespace lumo
