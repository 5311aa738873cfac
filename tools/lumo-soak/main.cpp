// lumo-soak: gift codes are granted exactly once across crashes, doubled answers, account
// switches and hostile cloud copies. Each run plays a redemption session in a child process on a
// fresh data folder under one fault mode (in turn), cuts it off with SIGKILL (at a random moment,
// right after a receipt's save, or at one file step of a grant), restarts it on the same folder as
// a player who comes back and retries, then checks every account's final record: each code the
// host used up for it is in its ledger, and its credits and items are what the ledger explains.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SoakLedger.h"
#include "SoakSession.h"
#include "platform/desktop/DesktopSettings.h"
#include "platform/desktop/GiftCodeServer.h"
#include "platform/desktop/HostFiles.h"
#include "progress/MiniJson.h"
#include "progress/RewardParser.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Random.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace lumo;

// Set once at the start of main, before the worker threads exist, and only read afterwards by
// Spawn and OneRun.
std::string self;

struct ModeTotals {
    int runs = 0, kills = 0, granted = 0, doubled = 0, lost = 0;
};

struct Totals {
    std::mutex lock;
    int runs = 0, kills = 0, granted = 0, doubled = 0, lost = 0;
    ModeTotals modes[soak::ModeCount];
    std::vector<std::string> failures;
};

// File-system calls of a receipt save and the grant save after it (about a dozen each), and a few
// past them: the kill mode takes each in turn.
constexpr int KillSteps = 30;

// The account index the desktop host keeps in its session file.
std::optional<int> AccountIndexIn(const std::string& text) {
    const size_t at = text.find("\"accountIndex\":");
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + 15);
}

// A file that cannot be opened reads as an empty string, so a log that was never written counts as
// having no lines.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The desktop host's settings for one run: quick answers, and under the run's mode many of them
// lost, late or doubled. The catalog is drawn once and kept, so a calm network (the recovery)
// serves the same codes.
struct HostConfig {
    std::string codes;
    int seed;

    std::string Text(Random& r, soak::Mode mode, bool calm) const {
        const bool doubled = mode == soak::Mode::Doubled;
        // Only the mixed and the kill runs lose answers: the others must not need a retry.
        const bool loses = !calm && (mode == soak::Mode::Mixed || mode == soak::Mode::KillAtStep);
        std::ostringstream c;
        c << "{\"desktopHost\":{\"accounts\":[{\"userId\":\"ann\",\"displayName\":\"Ann\"},"
          << "{\"userId\":\"bob\",\"displayName\":\"Bob\"}],"
          << "\"bootstrapDelayMs\":" << r.Next(0, 20) << ",\"redeemLatencyMinMs\":0,\"redeemLatencyMaxMs\":"
          << r.Next(20, 120) << ",\"redeemNetworkErrorRate\":" << (calm ? 0 : 0.1)
          << ",\"redeemLostRate\":" << (loses ? 0.15 : 0)
          << ",\"redeemDuplicateRate\":" << (calm ? 0 : doubled ? 1 : 0.2) << ",\"cloudUploadDelayMs\":"
          << (mode == soak::Mode::Switching ? r.Next(0, 4) : r.Next(1, 30)) << ",\"seed\":" << seed
          << ",\"codes\":" << codes << "}}";
        return c.str();
    }
};

HostConfig DrawConfig(Random& r) {
    std::ostringstream c;
    c << "{";
    const char* shapes[] = {"{\"coin\":%d}", "[{\"item_id\":100,\"item_count\":%d}]", "{\"credits\":%d,\"freeze\":1}",
                            "{\"orbital\":%d}", "[{\"item_id\":\"coin\",\"item_count\":%d},{\"item_id\":101,\"item_count\":1}]"};
    for (int i = 0; i < 24; ++i) {
        char rewards[160];
        std::snprintf(rewards, sizeof rewards, shapes[i % 5], r.Next(1, 500));
        c << (i ? "," : "") << "\"C" << i << "\":{\"rewards\":" << rewards << ",\"uses\":" << (i % 7 == 0 ? 1 : 1000)
          << "}";
    }
    c << ",\"EMPTYBOX\":{\"rewards\":{\"nothing\":1}},\"GONE\":{\"rewards\":{\"coin\":9},\"ended\":true}}";
    return {c.str(), r.Next()};
}

// What a careless or hostile cloud may hand back instead of the account's snapshot.
std::string HostileSnapshot(int n) {
    const std::string texts[] = {
        "{}",
        R"({"schemaVersion":1,"save":{}})",
        R"({"schemaVersion":1})",
        R"({"schemaVersion":2,"save":{"coins":99999,"level":90}})",
        R"({"schemaVersion":1,"save":{"coins":1.5,"level":40}})",
        R"({"schemaVersion":1,"save":{"coins":"lots"}})",
        "not json at all",
        "",
        R"({"schemaVersion":1,"save":)" + SaveManager::ToJson(SaveData()) + "}",
        R"({"schemaVersion":1,"save":{"coins":5,"pad":")" + std::string(SaveManager::MaxFileBytes, 'x') + R"("}})",
    };
    return texts[static_cast<size_t>(n) % std::size(texts)];
}

// Runs this program again with args and waits for it. killAfterMs 0 means no limit, and waitpid
// blocks; a positive value polls every millisecond until the deadline. Returns the exit status, or
// -1 if the child could not be started or was ended by a signal.
int Spawn(const std::vector<std::string>& args, int killAfterMs, bool& killed) {
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the call. The list must end with a
    // null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, killAfterMs > 0 ? WNOHANG : 0);
        if (done == pid) break;
        if (killAfterMs > 0 && std::chrono::steady_clock::now() >= deadline) {
            // The child may have exited just before this. It has not been reaped yet, so the pid
            // is still its own, and the waitpid below then reports the real exit, leaving killed
            // false.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> SessionArgs(const soak::SessionPlan& p) {
    return {self,
            "--session",
            p.dir,
            std::to_string(p.seed),
            std::to_string(p.steps),
            std::to_string(p.killAtReceipt),
            std::to_string(static_cast<int>(p.mode)),
            std::to_string(p.killAtStep),
            p.retry ? "1" : "0"};
}

std::optional<SaveData> RecordIn(const std::string& text) { return SaveManager::FromJson(text); }

// The save record inside a cloud snapshot text, or nothing. An object without keys is no
// snapshot at all: a new player (one that never had progress keeps such a copy).
std::optional<SaveData> RecordInSnapshot(const std::string& text) {
    try {
        const JsonValue root = MiniJson::Parse(text);
        if (root.IsMap() && root.AsMap().empty()) return SaveData();
        const JsonValue* save = root.IsMap() ? root.AsMap().Find("save") : nullptr;
        if (save && save->IsMap()) return RecordIn(MiniJson::Serialize(*save));
    } catch (const FormatError&) {
    }
    return std::nullopt;
}

// Where each account's progress is after the runs: the device's record for the account signed
// in last, the cloud copy for every other one.
struct AccountRecord {
    std::string userId;
    std::optional<SaveData> record;
    std::string from;
};

std::vector<AccountRecord> FinalRecords(const fs::path& dir, const DesktopSdk::DesktopSettings& settings) {
    const fs::path host = dir / settings.folder;
    size_t current = 0;
    if (const auto session = AccountIndexIn(ReadAll(host / "session.json")))
        current = static_cast<size_t>(*session) % settings.accounts.size();
    std::vector<AccountRecord> out;
    for (size_t i = 0; i < settings.accounts.size(); ++i) {
        AccountRecord a{settings.accounts[i].userId, std::nullopt, ""};
        if (i == current) {
            const fs::path main = dir / SaveManager::FileName, backup = dir / (std::string(SaveManager::FileName) + ".bak");
            a.record = RecordIn(ReadAll(main));
            if (!a.record) a.record = RecordIn(ReadAll(backup));
            // A session that never saved leaves no file: the game starts from a new record.
            if (!a.record && !fs::exists(main) && !fs::exists(backup)) a.record = SaveData();
            a.from = "the device";
        } else {
            const fs::path cloud = host / "cloud" / (DesktopSdk::HostFiles::SafeName(a.userId) + ".json");
            a.record = fs::exists(cloud) ? RecordInSnapshot(ReadAll(cloud)) : std::optional<SaveData>(SaveData());
            a.from = "the cloud";
        }
        out.push_back(std::move(a));
    }
    return out;
}

void OneRun(int run, int seed, Totals& t) {
    Random r(seed * 7919 + run);
    const auto mode = static_cast<soak::Mode>(run % soak::ModeCount);
    char tmpl[] = "/tmp/lumo_soak_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    const fs::path dir = tmpl;
    const std::string d = dir.string();
    const fs::path configFile = dir / "assets/config/tvsdk_direct_config.json";
    fs::create_directories(configFile.parent_path());
    const HostConfig host = DrawConfig(r);
    std::ofstream(configFile) << host.Text(r, mode, false);
    const auto settings = DesktopSdk::DesktopSettings::Parse(ReadAll(configFile));
    const fs::path cloudDir = dir / settings.folder / "cloud";
    auto spoilCloud = [&](const std::string& user, int n) {
        fs::create_directories(cloudDir);
        std::ofstream(cloudDir / (DesktopSdk::HostFiles::SafeName(user) + ".json"), std::ios::binary | std::ios::trunc)
            << HostileSnapshot(n);
    };
    if (mode == soak::Mode::HostileCloud) spoilCloud(settings.accounts[0].userId, run / soak::ModeCount);

    // The first session: in the mixed runs cut off at a receipt, after a random time or (rarely)
    // not at all; in the kill runs at one file step of a grant; the others play to the end.
    soak::SessionPlan first{d, r.Next(), r.Next(3, 14), 0, mode, 0, false};
    const int cut = r.Next(10);
    int killAfterMs = 0;
    if (mode == soak::Mode::KillAtStep) first.killAtStep = 1 + (run / soak::ModeCount) % KillSteps;
    else if (mode == soak::Mode::Mixed && cut < 4) first.killAtReceipt = r.Next(1, 4);
    else if (mode == soak::Mode::Mixed && cut < 9) killAfterMs = r.Next(5, 1500);
    const bool retry = mode == soak::Mode::Mixed || mode == soak::Mode::KillAtStep;
    bool killedFirst = false, killedSecond = false;
    Spawn(SessionArgs(first), killAfterMs, killedFirst);

    // Then the player comes back on a calm network (and, after a crash or a lost answer, retries
    // what never arrived).
    if (mode == soak::Mode::HostileCloud) {
        size_t current = 0;
        if (const auto i = AccountIndexIn(ReadAll(dir / settings.folder / "session.json")))
            current = static_cast<size_t>(*i) % settings.accounts.size();
        spoilCloud(settings.accounts[current].userId, run / soak::ModeCount + 1);
    }
    std::ofstream(configFile, std::ios::trunc) << host.Text(r, mode, true);
    const int recovered = Spawn(SessionArgs({d, r.Next(), 0, 0, soak::Mode::Mixed, 0, retry}), 0, killedSecond);

    // Every account's final record against the server's record of issued keys: each key the host
    // used up for an account must be in that account's ledger, and its counts must be what the
    // ledger explains.
    std::map<std::string, std::string> keyRewards;
    const auto issued = DesktopSdk::GiftCodeServer::ReadIssued((dir / settings.folder / "redeem_state.json").string());
    for (const auto& [key, grant] : issued)
        for (const auto& c : settings.codes)
            if (c.code == grant.code) keyRewards[key] = c.rewardJson;
    soak::LedgerCheck check;
    int unreceived = 0, waiting = 0, granted = 0;
    std::string why;
    for (const AccountRecord& a : FinalRecords(dir, settings)) {
        if (!a.record) {
            why += " no record of " + a.userId + " in " + a.from + ";";
            ++check.lost;
            continue;
        }
        const soak::LedgerCheck c = soak::CheckRecord(*a.record, keyRewards);
        check.doubled += c.doubled;
        check.lost += c.lost;
        if (c.doubled || c.lost) why += " " + a.userId + " (" + a.from + "):" + c.detail;
        const auto& ledger = a.record->grantedTransactions;
        for (const auto& [key, grant] : issued) {
            // A reward the game cannot read is refused as invalid: there is nothing to receive.
            if (grant.userId != a.userId || RewardParser::ParseServer(keyRewards[key]).empty()) continue;
            if (std::find(ledger.begin(), ledger.end(), key) != ledger.end()) {
                ++granted;
                continue;
            }
            ++unreceived;
            why += " " + a.userId + " never received " + grant.code + " (" + key + ");";
        }
        for (const PendingRedeem& p : a.record->pendingRedeems)
            if (p.accountId == a.userId && std::find(ledger.begin(), ledger.end(), p.transactionKey) == ledger.end() &&
                !RewardParser::ParseServer(p.rewardJson).empty()) {
                ++waiting;
                why += " " + a.userId + "'s receipt " + p.transactionKey + " left ungranted;";
            }
    }
    const std::string violations = ReadAll(dir / "violations.log");

    std::lock_guard<std::mutex> g(t.lock);
    ModeTotals& m = t.modes[static_cast<size_t>(mode)];
    ++t.runs, ++m.runs;
    t.kills += killedFirst, m.kills += killedFirst;
    t.granted += granted, m.granted += granted;
    int doubled = check.doubled, lost = check.lost + unreceived + waiting;
    if (recovered != 0) why = " recovery session exited with " + std::to_string(recovered) + ";" + why;
    if (!violations.empty()) {
        why += " during the sessions: " + violations;
        doubled += violations.find("double=0") == std::string::npos ? 1 : 0;
        lost += violations.find("lost=0") == std::string::npos ? 1 : 0;
    }
    t.doubled += doubled, m.doubled += doubled;
    t.lost += lost, m.lost += lost;
    if (!why.empty()) {
        t.failures.push_back("run " + std::to_string(run) + " (" + soak::ModeName(mode) + ", " + d + "):" + why);
        return;  // the folder stays for a look
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The whole argument must be a number in [min, max]; "x", "-5" for a count, or "10k" are refused.
std::optional<int> Whole(const std::string& text, int min, int max) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

int Usage() {
    std::fprintf(stderr, "usage: lumo-soak [--runs N] [--seed S] [--jobs J]\n"
                         "  prints {\"runs\":N,\"kills\":K,\"granted\":G,\"double\":D,\"lost\":L}; exits 1 on any double or lost grant\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    self = fs::canonical("/proc/self/exe").string();
    if (argc == 9 && std::string(argv[1]) == "--session")
        return soak::RunSession({argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                 static_cast<soak::Mode>(std::atoi(argv[6])), std::atoi(argv[7]),
                                 std::string(argv[8]) == "1"});
    int runs = 100, seed = 1, jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        if (a != "--runs" && a != "--seed" && a != "--jobs") {
            std::fprintf(stderr, "lumo-soak: unknown option '%s'\n", a.c_str());
            return Usage();
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "lumo-soak: %s needs a value\n", a.c_str());
            return Usage();
        }
        const std::string value = argv[++i];
        const std::optional<int> v = a == "--seed" ? Whole(value, INT_MIN, INT_MAX) : Whole(value, 1, 1000000);
        if (!v) {
            std::fprintf(stderr, "lumo-soak: %s wants %s, not '%s'\n", a.c_str(),
                         a == "--seed" ? "a whole number" : "a whole number from 1 to 1000000", value.c_str());
            return Usage();
        }
        (a == "--runs" ? runs : a == "--seed" ? seed : jobs) = *v;
    }
    // Each session keeps its save in its own run folder; a data folder from the environment would
    // put every run's save in one place.
    unsetenv("LUMO_DATA_DIR");
    Log::SetCapture([](LogLevel, const std::string&) {});
    Totals totals;
    std::atomic<int> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (int run = next++; run < runs; run = next++) OneRun(run, seed, totals);
        });
    for (auto& th : pool) th.join();
    for (const std::string& f : totals.failures) std::fprintf(stderr, "%s\n", f.c_str());
    for (int i = 0; i < soak::ModeCount; ++i) {
        const ModeTotals& m = totals.modes[i];
        std::fprintf(stderr, "  %-14s runs %d, kills %d, granted %d, double %d, lost %d\n",
                     soak::ModeName(static_cast<soak::Mode>(i)), m.runs, m.kills, m.granted, m.doubled, m.lost);
    }
    std::printf("{\"runs\":%d,\"kills\":%d,\"granted\":%d,\"double\":%d,\"lost\":%d}\n", totals.runs, totals.kills,
                totals.granted, totals.doubled, totals.lost);
    return totals.doubled || totals.lost || !totals.failures.empty() ? 1 : 0;
}
