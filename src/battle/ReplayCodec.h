#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The byte-level pieces of the replay format, shared by its writer, reader and player.
namespace lumo::ReplayCodec {

inline constexpr char Magic[4] = {'L', 'V', 'R', 'P'};

inline uint32_t ZigZag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
inline int32_t UnZigZag(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1))); }
// The difference of two bit patterns as the wrapped 32-bit delta the journal stores.
inline uint32_t BitDelta(uint32_t now, uint32_t before) { return ZigZag(static_cast<int32_t>(now - before)); }
// Through memcpy: the browser build's library has no std::bit_cast.
inline uint32_t Bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}
inline float FromBits(uint32_t u) {
    float v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

// Appends without allocating once `out` has room.
inline void PutVarint(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
inline void PutFixed(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t Crc32(std::string_view bytes);

// A cursor over untrusted bytes: every read checks the end first and fails instead of reading on.
class In {
public:
    explicit In(std::string_view b) : bytes(b) {}
    size_t Offset() const { return at; }
    bool AtEnd() const { return at >= bytes.size(); }
    // At most 10 bytes; false at the end or for a longer or overflowing number.
    bool Varint(uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= bytes.size()) return false;
            const auto b = static_cast<uint8_t>(bytes[at++]);
            if (shift == 63 && b > 1) return false;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Fixed(uint64_t& v, int n) {
        if (bytes.size() - at < static_cast<size_t>(n)) return false;
        v = 0;
        for (int i = 0; i < n; i++) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at++])) << (8 * i);
        return true;
    }
    bool Take(size_t n, std::string_view& out) {
        if (bytes.size() - at < n) return false;
        out = bytes.substr(at, n);
        at += n;
        return true;
    }

private:
    std::string_view bytes;
    size_t at = 0;
};

}  // namespace lumo::ReplayCodec
