#pragma once
#include <optional>
#include <string>

namespace lumo::DesktopSdk::HostFiles {

// The desktop host's own file access (it runs on the host's threads, so it stays apart from the
// game's storage). Writes go through a temporary file and a rename, so a crash leaves the old or
// the new text. Failures answer nothing or false.
std::optional<std::string> Read(const std::string& path);
bool Write(const std::string& path, const std::string& text);
// A file name for any text: letters, digits, '-' and '_' kept, every other byte as %XX.
std::string SafeName(const std::string& text);

}  // namespace lumo::DesktopSdk::HostFiles
