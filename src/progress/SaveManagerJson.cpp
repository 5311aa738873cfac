// The save file's text: SaveManager::ToJson and FromJson.
//
// One rule decides what a text may become: it is a record only when every known key holds a
// value of its field's type (null is no field's type); then Migrate repairs what it names
// (missing keys, short or long lists, out-of-range counts). Anything else is not a record: the
// text gives nothing, with the reason logged, and the loader reads the backup instead. A partly
// read record would keep new-record values in place of the player's, and the next save would push
// the good backup out.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "battle/Balance.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Utf8.h"

namespace lumo::SaveManager {

namespace {

using nlohmann::ordered_json;

// Strings of the ledger and the receipts come from the server and the JSON reader and may hold
// bytes that are not UTF-8 (raw bytes, lone surrogates), which a JSON file cannot carry as they
// are. Such a string, or one that starts with the marker itself, is written as the marker and its
// bytes with everything outside printable ASCII (and '%') as %XX. Every other string is written
// unchanged, as older files have it, so both read back byte for byte.
constexpr char EscapedMark = '\x01';

std::string EncodeText(const std::string& s) {
    if (Utf8::IsValid(s) && (s.empty() || s[0] != EscapedMark)) return s;
    static const char* const hex = "0123456789ABCDEF";
    std::string out(1, EscapedMark);
    for (const char ch : s) {
        const auto b = static_cast<uint8_t>(ch);
        if (b >= 0x20 && b < 0x7F && b != '%') {
            out += ch;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A text that merely looks escaped (an older file's odd key) stays as it is.
std::string DecodeText(std::string s) {
    if (s.empty() || s[0] != EscapedMark) return s;
    std::string out;
    for (size_t i = 1; i < s.size(); i++) {
        const auto b = static_cast<uint8_t>(s[i]);
        if (b == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else if (b >= 0x20 && b < 0x7F && b != '%') {
            out += static_cast<char>(b);
        } else {
            return s;
        }
    }
    return out;
}

// What a known key of the record or of a receipt holds. A list keeps at most `keep` entries
// (Migrate keeps no more), but every entry is checked.
struct IntList {
    std::vector<int>* out;
    size_t keep;
};
using Target = std::variant<int*, int64_t*, bool*, std::string*, IntList, std::vector<std::string>*,
                            std::vector<PendingRedeem>*>;

const char* TypeName(const Target& t) {
    switch (t.index()) {
        case 0:
        case 1: return "an integer";
        case 2: return "a boolean";
        case 3: return "a string";
        default: return "a list";
    }
}

// A JSON value as the parser hands it over, without the lists and objects.
struct Scalar {
    enum class Kind { Null, Bool, Signed, Unsigned, Float, String };
    explicit Scalar(Kind k, std::string numberText = {}) : kind(k), token(std::move(numberText)) {}

    Kind kind;
    std::string token;  // the number as written, for messages
    bool b = false;
    int64_t i = 0;
    uint64_t u = 0;
    std::string* s = nullptr;

    const char* Name() const {
        switch (kind) {
            case Kind::Null: return "null";
            case Kind::Bool: return "a boolean";
            case Kind::String: return "a string";
            default: return "a number";
        }
    }
};

// Reads a record from the parser's events, without building a document: depth and size are
// bounded as the text goes by (a nested file cannot exhaust the stack, a huge list of counts
// costs no memory beyond the entries kept). Returning false stops the parse; `error` says why.
class RecordReader {
public:
    explicit RecordReader(SaveData& d) : record(d) {
        fields = {{"version", &d.version},
                  {"updatedAtUnixMs", &d.updatedAtUnixMs},
                  {"coins", &d.coins},
                  {"items", IntList{&d.items, SaveData::StartItems.size()}},
                  {"upgrades", IntList{&d.upgrades, static_cast<size_t>(Balance::UpgradeCount)}},
                  {"level", &d.level},
                  {"stars", IntList{&d.stars, static_cast<size_t>(Balance::Levels)}},
                  {"runsPlayed", &d.runsPlayed},
                  {"endlessBest", &d.endlessBest},
                  {"sound", &d.sound},
                  {"music", &d.music},
                  {"soundVolume", &d.soundVolume},
                  {"musicVolume", &d.musicVolume},
                  {"shake", &d.shake},
                  {"reduceFlashing", &d.reduceFlashing},
                  {"colourVision", &d.colourVision},
                  {"textSize", &d.textSize},
                  {"leftHanded", &d.leftHanded},
                  {"relativeAim", &d.relativeAim},
                  {"aimSensitivity", &d.aimSensitivity},
                  {"vibration", &d.vibration},
                  {"matchDisplayRate", &d.matchDisplayRate},
                  {"tipsSeen", &d.tipsSeen},
                  {"grantedTransactions", &d.grantedTransactions},
                  {"pendingRedeems", &d.pendingRedeems}};
    }

    std::string error;

    bool null() { return OnScalar(Scalar{Scalar::Kind::Null}); }
    bool boolean(bool v) {
        Scalar s{Scalar::Kind::Bool};
        s.b = v;
        return OnScalar(s);
    }
    bool number_integer(int64_t v) {
        Scalar s{Scalar::Kind::Signed, std::to_string(v)};
        s.i = v;
        return OnScalar(s);
    }
    bool number_unsigned(uint64_t v) {
        Scalar s{Scalar::Kind::Unsigned, std::to_string(v)};
        s.u = v;
        return OnScalar(s);
    }
    bool number_float(double, const std::string& text) { return OnScalar(Scalar{Scalar::Kind::Float, text}); }
    bool string(std::string& v) {
        Scalar s{Scalar::Kind::String};
        s.s = &v;
        return OnScalar(s);
    }
    bool binary(ordered_json::binary_t&) { return Fail("binary data"); }
    bool start_object(size_t) { return Open(false); }
    bool start_array(size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(std::string& k) {
        Frame& f = stack.back();
        f.target = nullptr;
        f.name = k;
        if (f.what != What::Record && f.what != What::Receipt) return true;
        for (const auto& [name, target] : f.what == What::Record ? fields : receiptFields)
            if (k == name) f.target = &target;
        return true;
    }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& e) { return Fail(e.what()); }

private:
    enum class What { Record, Receipt, Receipts, Ints, Strings, Unknown };
    struct Frame {
        What what;
        std::string name;              // the field this frame fills, or the key just read in an object
        const Target* target = nullptr;  // in an object: the known field of that key
        IntList ints{};
        std::vector<std::string>* strings = nullptr;
    };
    using FieldTable = std::vector<std::pair<const char*, Target>>;

    SaveData& record;
    FieldTable fields;
    FieldTable receiptFields;
    std::vector<Frame> stack;

    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool WrongType(const std::string& name, const char* expected, const char* found) {
        return Fail("field '" + name + "' is " + found + ", not " + expected);
    }

    // A whole number past the field's range is clamped to it, as Migrate clamps negative counts:
    // one odd count must not cost the whole record. A fraction is not a count.
    std::optional<int64_t> Whole(const Scalar& v, const std::string& name, int64_t lo, int64_t hi) {
        switch (v.kind) {
            case Scalar::Kind::Signed: return std::clamp(v.i, lo, hi);
            case Scalar::Kind::Unsigned: return v.u > static_cast<uint64_t>(hi) ? hi : static_cast<int64_t>(v.u);
            case Scalar::Kind::Float:
                if (IsIntegerText(v.token)) return v.token[0] == '-' ? lo : hi;  // past even 64 bits
                Fail("field '" + name + "' is " + v.token + ", not an integer in " + std::to_string(lo) + ".." +
                     std::to_string(hi));
                return std::nullopt;
            default:
                WrongType(name, "an integer", v.Name());
                return std::nullopt;
        }
    }

    static bool IsIntegerText(const std::string& t) {
        const size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
        if (start == t.size()) return false;
        for (size_t i = start; i < t.size(); i++)
            if (t[i] < '0' || t[i] > '9') return false;
        return true;
    }

    bool Store(const Target& target, const std::string& name, const Scalar& v) {
        constexpr int64_t IntMin = std::numeric_limits<int>::min(), IntMax = std::numeric_limits<int>::max();
        if (auto* p = std::get_if<int*>(&target)) {
            const auto n = Whole(v, name, IntMin, IntMax);
            if (n) **p = static_cast<int>(*n);
            return n.has_value();
        }
        if (auto* p = std::get_if<int64_t*>(&target)) {
            const auto n = Whole(v, name, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
            if (n) **p = *n;
            return n.has_value();
        }
        if (auto* p = std::get_if<bool*>(&target)) {
            if (v.kind != Scalar::Kind::Bool) return WrongType(name, "a boolean", v.Name());
            **p = v.b;
            return true;
        }
        if (auto* p = std::get_if<std::string*>(&target)) {
            if (v.kind != Scalar::Kind::String) return WrongType(name, "a string", v.Name());
            **p = DecodeText(std::move(*v.s));
            return true;
        }
        return WrongType(name, TypeName(target), v.Name());
    }

    bool OnScalar(const Scalar& v) {
        if (stack.empty()) return Fail(std::string("the text is ") + v.Name() + ", not an object");
        Frame& f = stack.back();
        switch (f.what) {
            case What::Record:
            case What::Receipt:
                return f.target ? Store(*f.target, f.name, v) : true;
            case What::Ints: {
                int n = 0;
                if (!Store(&n, f.name + "[]", v)) return false;
                if (f.ints.out->size() < f.ints.keep) f.ints.out->push_back(n);
                return true;
            }
            case What::Strings: {
                std::string s;
                if (!Store(&s, f.name + "[]", v)) return false;
                f.strings->push_back(std::move(s));
                return true;
            }
            case What::Receipts:
                return WrongType(f.name + "[]", "an object", v.Name());
            case What::Unknown:
                return true;
        }
        return true;
    }

    bool Open(bool list) {
        if (static_cast<int>(stack.size()) >= MaxDepth)
            return Fail("nested deeper than " + std::to_string(MaxDepth) + " levels");
        if (stack.empty()) {
            if (list) return Fail("the text is a list, not an object");
            stack.push_back({What::Record, {}});
            return true;
        }
        Frame& f = stack.back();
        const char* found = list ? "a list" : "an object";
        switch (f.what) {
            case What::Record:
            case What::Receipt: {
                if (!f.target) break;
                const Target& t = *f.target;
                if (!list) return WrongType(f.name, TypeName(t), found);
                if (const auto* ints = std::get_if<IntList>(&t)) {
                    ints->out->clear();
                    Frame next{What::Ints, f.name};
                    next.ints = *ints;
                    stack.push_back(std::move(next));
                    return true;
                }
                if (auto* const* strings = std::get_if<std::vector<std::string>*>(&t)) {
                    (*strings)->clear();
                    Frame next{What::Strings, f.name};
                    next.strings = *strings;
                    stack.push_back(std::move(next));
                    return true;
                }
                if (auto* const* receipts = std::get_if<std::vector<PendingRedeem>*>(&t)) {
                    (*receipts)->clear();
                    stack.push_back({What::Receipts, f.name});
                    return true;
                }
                return WrongType(f.name, TypeName(t), found);
            }
            case What::Receipts: {
                if (list) return WrongType(f.name + "[]", "an object", found);
                PendingRedeem& p = record.pendingRedeems.emplace_back();
                receiptFields = {{"transactionKey", &p.transactionKey},
                                 {"accountId", &p.accountId},
                                 {"rewardJson", &p.rewardJson},
                                 {"createdAtUnixMs", &p.createdAtUnixMs}};
                stack.push_back({What::Receipt, f.name + "[]"});
                return true;
            }
            case What::Ints:
            case What::Strings:
                return WrongType(f.name + "[]", f.what == What::Ints ? "an integer" : "a string", found);
            case What::Unknown:
                break;
        }
        stack.push_back({What::Unknown, {}});
        return true;
    }

    bool Close() {
        stack.pop_back();
        if (!stack.empty()) stack.back().target = nullptr;
        return true;
    }
};

}  // namespace

std::string ToJson(const SaveData& d) {
    ordered_json j = ordered_json::object();
    j["version"] = d.version;
    j["updatedAtUnixMs"] = d.updatedAtUnixMs;
    j["coins"] = d.coins;
    j["items"] = d.items;
    j["upgrades"] = d.upgrades;
    j["level"] = d.level;
    j["stars"] = d.stars;
    j["runsPlayed"] = d.runsPlayed;
    j["endlessBest"] = d.endlessBest;
    j["sound"] = d.sound;
    j["music"] = d.music;
    j["soundVolume"] = d.soundVolume;
    j["musicVolume"] = d.musicVolume;
    j["shake"] = d.shake;
    j["reduceFlashing"] = d.reduceFlashing;
    j["colourVision"] = d.colourVision;
    j["textSize"] = d.textSize;
    j["leftHanded"] = d.leftHanded;
    j["relativeAim"] = d.relativeAim;
    j["aimSensitivity"] = d.aimSensitivity;
    j["vibration"] = d.vibration;
    j["matchDisplayRate"] = d.matchDisplayRate;
    j["tipsSeen"] = d.tipsSeen;
    ordered_json keys = ordered_json::array();
    for (const std::string& k : d.grantedTransactions) keys.push_back(EncodeText(k));
    j["grantedTransactions"] = std::move(keys);
    ordered_json pending = ordered_json::array();
    for (const PendingRedeem& p : d.pendingRedeems) {
        ordered_json e = ordered_json::object();
        e["transactionKey"] = EncodeText(p.transactionKey);
        e["accountId"] = EncodeText(p.accountId);
        e["rewardJson"] = EncodeText(p.rewardJson);
        e["createdAtUnixMs"] = p.createdAtUnixMs;
        pending.push_back(std::move(e));
    }
    j["pendingRedeems"] = std::move(pending);
    return j.dump();
}

std::optional<SaveData> FromJson(std::string_view text) {
    if (text.empty()) {
        Log::Warning("[Save] parse failed: no text");
        return std::nullopt;
    }
    SaveData d;
    RecordReader reader(d);
    if (!ordered_json::sax_parse(text, &reader)) {
        Log::Warning("[Save] parse failed: " + reader.error);
        return std::nullopt;
    }
    Migrate(d);
    return d;
}

}  // namespace lumo::SaveManager
