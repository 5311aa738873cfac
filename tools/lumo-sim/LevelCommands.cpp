/*
 * Turns a campaign level number into text on standard output: a three-line summary, one JSON
 * object or a character grid. RunLevelCommand checks its arguments before it generates the level,
 * then hands the LevelData to one of three formatters, which only read it and return a string. Bad
 * arguments go to standard error with exit code 2. The JSON carries enum values as integers, while
 * the grid turns cells into letters through KindChar, whose choices have to match the legend in
 * LevelAscii.
 */
#include "LevelCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "JsonText.h"
#include "levels/LevelGen.h"

namespace lumo {

namespace {

constexpr const char* LevelUsage =
    "usage: lumo-sim level N [--json | --ascii]\n"
    "  N        campaign level, 1..100\n"
    "  --json   the level as one JSON object\n"
    "  --ascii  the grid drawn as text, top row first\n"
    "  (neither: a short summary)\n";

void AppendKey(std::string& out, char16_t key) {
    if (key == 0) {
        out += "\"\"";
    } else if (key < 0x80) {
        AppendJsonString(out, std::string(1, static_cast<char>(key)));
    } else {
        char buf[10];
        std::snprintf(buf, sizeof buf, "\"\\u%04x\"", static_cast<unsigned>(key));
        out += buf;
    }
}

// Writes only the brackets and commas. The callback appends the element itself, so it must write
// to the same string as out, or the values and separators would come apart. An empty vector gives
// [].
template <typename T, typename F>
void AppendArray(std::string& out, const std::vector<T>& values, F each) {
    out += '[';
    for (size_t i = 0; i < values.size(); i++) {
        if (i) out += ',';
        each(values[i]);
    }
    out += ']';
}

std::string Summary(const LevelData& ld) {
    std::string out;
    char buf[160];
    // The chapter is clamped to 0..19 only for the name lookup, to keep the index in that range.
    // The number is printed as stored, so chapter 25 would show the name at index 19 beside
    // "chapter 25".
    std::snprintf(buf, sizeof buf, "level %d: %s (%s, chapter %d)%s\n", ld.level, ld.title.c_str(),
                  LevelGen::ChapterNames[static_cast<size_t>(std::clamp(ld.chapter, 0, 19))].c_str(), ld.chapter, ld.big ? ", big boss" : "");
    out += buf;
    std::string speed, startHp, meteor;
    AppendFloat(speed, ld.speed);
    AppendFloat(startHp, ld.startHp);
    AppendFloat(meteor, ld.meteor);
    // The slab figure is one less than the vector's size, while LevelJson writes every entry, so
    // the two outputs differ by one for the same level.
    std::snprintf(buf, sizeof buf, "rows %d, cells %d, slabs %zu, speed %s, start hp %s, meteor %s\n", ld.rows,
                  ld.totalCells, ld.slabs.size() - 1, speed.c_str(), startHp.c_str(), meteor.c_str());
    out += buf;
    // Both ends of the printed range are inclusive: bossRow 40 with bossH 5 prints 40..44.
    std::snprintf(buf, sizeof buf, "boss rows %d..%d, span %d\n", ld.bossRow, ld.bossRow + ld.bossH - 1, ld.bossSpan);
    out += buf;
    return out;
}

}  // namespace

// Case matters in these letters: 'G' is a gate and 'g' a generator. The switch has no default, so
// a compiler can warn when a new kind is added; until it gets a case, such a kind is drawn as '?'.
char KindChar(CellKind kind) {
    switch (kind) {
        case CellKind::Empty: return '.';
        case CellKind::Data: return '#';
        case CellKind::Armor: return 'A';
        case CellKind::Bomb: return 'B';
        case CellKind::Credit: return '$';
        case CellKind::Gate: return 'G';
        case CellKind::Core: return 'C';
        case CellKind::Shell: return 'S';
        case CellKind::Regen: return 'R';
        case CellKind::Reflect: return 'M';
        case CellKind::Generator: return 'g';
        case CellKind::Turret: return 'T';
        case CellKind::Fuse: return 'F';
        case CellKind::Phase: return 'P';
        case CellKind::Egg: return 'E';
    }
    return '?';
}

std::string LevelJson(const LevelData& ld) {
    std::string out;
    // A size estimate of 12 characters per cell for the four per-cell arrays, plus room for the
    // rest. It only saves reallocations; a longer text still grows the string.
    out.reserve(static_cast<size_t>(ld.rows) * LevelData::Cols * 12 + 4096);
    out += "{\"level\":" + std::to_string(ld.level);
    out += ",\"rows\":" + std::to_string(ld.rows);
    out += ",\"totalCells\":" + std::to_string(ld.totalCells);
    out += ",\"chapter\":" + std::to_string(ld.chapter);
    out += ",\"wave\":" + std::to_string(ld.wave);
    out += ",\"title\":";
    AppendJsonString(out, ld.title);
    out += ",\"speed\":";
    AppendFloat(out, ld.speed);
    out += ",\"startHp\":";
    AppendFloat(out, ld.startHp);
    out += ",\"meteor\":";
    AppendFloat(out, ld.meteor);
    out += ",\"big\":";
    out += ld.big ? "true" : "false";
    out += ",\"bossRow\":" + std::to_string(ld.bossRow);
    out += ",\"bossH\":" + std::to_string(ld.bossH);
    out += ",\"bossSpan\":" + std::to_string(ld.bossSpan);
    out += ",\"mut\":" + std::to_string(static_cast<int32_t>(ld.mut));
    out += ",\"kind\":";
    AppendArray(out, ld.kind, [&](CellKind k) { out += std::to_string(static_cast<int>(k)); });
    out += ",\"hp\":";
    AppendArray(out, ld.hp, [&](float v) { AppendFloat(out, v); });
    out += ",\"tint\":";
    AppendArray(out, ld.tint, [&](uint8_t t) { out += std::to_string(static_cast<int>(t)); });
    out += ",\"slab\":";
    AppendArray(out, ld.slab, [&](uint16_t s) { out += std::to_string(static_cast<int>(s)); });
    out += ",\"slabs\":[";
    bool first = true;
    for (const Slab& s : ld.slabs) {
        if (!first) out += ',';
        first = false;
        out += "{\"id\":" + std::to_string(s.id);
        out += ",\"x\":" + std::to_string(s.x);
        out += ",\"y\":" + std::to_string(s.y);
        out += ",\"w\":" + std::to_string(s.w);
        out += ",\"h\":" + std::to_string(s.h);
        out += ",\"kind\":" + std::to_string(static_cast<int>(s.kind));
        out += ",\"gate\":" + std::to_string(static_cast<int32_t>(s.gate));
        out += ",\"hp\":";
        AppendFloat(out, s.hp);
        out += ",\"maxHp\":";
        AppendFloat(out, s.maxHp);
        out += ",\"key\":";
        AppendKey(out, s.key);
        out += ",\"alive\":";
        out += s.alive ? "true" : "false";
        out += '}';
    }
    out += "]}";
    return out;
}

std::string LevelAscii(const LevelData& ld) {
    std::string out;
    char buf[96];
    std::snprintf(buf, sizeof buf, "level %d  %s  (%s)\n", ld.level, ld.title.c_str(),
                  LevelGen::ChapterNames[static_cast<size_t>(std::clamp(ld.chapter, 0, 19))].c_str());
    out += buf;
    // Topmost row of the boss band, inclusive. With bossRow 40 and bossH 5 it is 44, so rows 40 to
    // 44 get the '>' mark. A band one row high carries both labels on that row.
    const int bossTop = ld.bossRow + ld.bossH - 1;
    for (int r = ld.rows - 1; r >= 0; r--) {
        const bool inBoss = ld.bossH > 0 && r >= ld.bossRow && r <= bossTop;
        std::snprintf(buf, sizeof buf, "%4d %c|", r, inBoss ? '>' : ' ');
        out += buf;
        for (int c = 0; c < LevelData::Cols; c++) out += KindChar(ld.KindAt(c, r));
        out += '|';
        if (inBoss && r == bossTop) out += " boss top";
        if (inBoss && r == ld.bossRow) out += " boss row";
        out += '\n';
    }
    out += "legend: . empty  # data  A armor  B bomb  $ credit  G gate  C core  S shell  R regen\n"
           "        M reflect  g generator  T turret  F fuse  P phase  E egg  > boss band\n";
    return out;
}

int RunLevelCommand(int argc, char** argv) {
    bool json = false, ascii = false, haveLevel = false;
    int level = 0;
    for (int a = 1; a < argc; a++) {
        const std::string_view arg = argv[a];
        if (arg == "--help" || arg == "-h") {
            std::fputs(LevelUsage, stdout);
            return 0;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--ascii") {
            ascii = true;
        } else if (!arg.empty() && arg[0] != '-' && !haveLevel) {
            // Parsing must consume the whole argument: "12x" stops at the x and is refused, and a
            // value too large for int sets ec. An argument starting with '-' or a second number
            // doesn't reach this branch and is reported as unexpected.
            const auto res = std::from_chars(arg.data(), arg.data() + arg.size(), level);
            if (res.ec != std::errc() || res.ptr != arg.data() + arg.size()) {
                std::fprintf(stderr, "lumo-sim level: '%s' is not a level number\n%s", argv[a], LevelUsage);
                return 2;
            }
            haveLevel = true;
        } else {
            std::fprintf(stderr, "lumo-sim level: unexpected argument '%s'\n%s", argv[a], LevelUsage);
            return 2;
        }
    }
    if (!haveLevel) {
        std::fprintf(stderr, "lumo-sim level: missing level number\n%s", LevelUsage);
        return 2;
    }
    if (level < 1 || level > 100) {
        std::fprintf(stderr, "lumo-sim level: level %d is outside 1..100\n%s", level, LevelUsage);
        return 2;
    }
    if (json && ascii) {
        std::fprintf(stderr, "lumo-sim level: choose one of --json and --ascii\n%s", LevelUsage);
        return 2;
    }
    const LevelData ld = LevelGen::Generate(level);
    // LevelJson returns no trailing newline, so one is added here; the other two formatters end
    // their own last line.
    const std::string text = json ? LevelJson(ld) + "\n" : (ascii ? LevelAscii(ld) : Summary(ld));
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

}  // namespace lumo
