/*
 * Reads whole files and replaces them in one step for the host's threads. Write fills a temporary
 * file beside the target, flushes it to disk and renames it over the target; two simultaneous
 * writes to one path would share that temporary file, so callers must keep them apart.
 */
#include "platform/desktop/HostFiles.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "shared/Storage.h"

namespace lumo::DesktopSdk::HostFiles {

// Binary mode keeps each byte, which matters because snapshots are compared as text. An empty file
// gives an empty string, not nullopt.
std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Write(const std::string& path, const std::string& text) {
#ifdef __EMSCRIPTEN__
    // No host threads in the browser: the game's storage, whose replace is what reaches the
    // browser's persistent storage.
    return Storage::Replace(path, path + ".tmp", text);
#endif
    std::error_code ec;
    // The error is not examined here: if the folder is missing, the open below fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write may accept only part of the text; each pass continues after the bytes already taken.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so the new name does not point to text that has not reached the
    // disk.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced && std::rename(temp.c_str(), path.c_str()) == 0;
}

// '%' is encoded too, so different texts get different names: "a/b" becomes a%2Fb and "%" becomes
// %25. Empty text gives a lone "%", which no other text can produce.
std::string SafeName(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out.empty() ? "%" : out;
}

}  // namespace lumo::DesktopSdk::HostFiles
