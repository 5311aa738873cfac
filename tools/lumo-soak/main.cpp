// lumo-soak: gift codes are granted exactly once across crashes. Each run plays a redemption
// session in a child process on a fresh data folder, kills it with SIGKILL at a random moment
// (or right between a receipt's save and its grant's save), restarts it on the same folder so the
// replay runs, then checks that the credits and items equal the rewards of the ledger's grants.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "progress/RewardParser.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Random.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace lumo;

std::string self;

struct Totals {
    std::mutex lock;
    int runs = 0, kills = 0, granted = 0, doubled = 0, lost = 0;
    std::vector<std::string> failures;
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The desktop host's settings for one run: quick answers, and many of them lost, late or doubled.
std::string Config(Random& r) {
    std::ostringstream c;
    c << "{\"desktopHost\":{\"accounts\":[{\"userId\":\"ann\",\"displayName\":\"Ann\"},"
      << "{\"userId\":\"bob\",\"displayName\":\"Bob\"}],"
      << "\"bootstrapDelayMs\":" << r.Next(0, 20) << ",\"redeemLatencyMinMs\":0,\"redeemLatencyMaxMs\":"
      << r.Next(20, 120) << ",\"redeemNetworkErrorRate\":0.1,\"redeemLostRate\":0.15,\"redeemDuplicateRate\":0.2,"
      << "\"cloudUploadDelayMs\":" << r.Next(1, 30) << ",\"seed\":" << r.Next() << ",\"codes\":{";
    const char* shapes[] = {"{\"coin\":%d}", "[{\"item_id\":100,\"item_count\":%d}]", "{\"credits\":%d,\"freeze\":1}",
                            "{\"orbital\":%d}", "[{\"item_id\":\"coin\",\"item_count\":%d},{\"item_id\":101,\"item_count\":1}]"};
    for (int i = 0; i < 24; ++i) {
        char rewards[160];
        std::snprintf(rewards, sizeof rewards, shapes[i % 5], r.Next(1, 500));
        c << (i ? "," : "") << "\"C" << i << "\":{\"rewards\":" << rewards << ",\"uses\":" << (i % 7 == 0 ? 1 : 1000)
          << "}";
    }
    c << ",\"EMPTYBOX\":{\"rewards\":{\"nothing\":1}},\"GONE\":{\"rewards\":{\"coin\":9},\"ended\":true}}}}";
    return c.str();
}

int Spawn(const std::vector<std::string>& args, int killAfterMs, bool& killed) {
    std::vector<char*> argv;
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
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void OneRun(int run, int seed, Totals& t) {
    Random r(seed * 7919 + run);
    char tmpl[] = "/tmp/lumo_soak_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    const fs::path dir = tmpl;
    fs::create_directories(dir / "assets/config");
    std::ofstream(dir / "assets/config/tvsdk_direct_config.json") << Config(r);

    // The killed session: at a receipt, or after a random time, or (rarely) not at all.
    const int mode = r.Next(10);
    const int killAtReceipt = mode < 4 ? r.Next(1, 4) : 0;
    const int killAfterMs = mode < 4 ? 0 : mode < 9 ? r.Next(5, 1500) : 0;
    bool killedFirst = false, killedSecond = false;
    const std::string d = dir.string();
    Spawn({self, "--session", d, std::to_string(r.Next()), std::to_string(r.Next(3, 14)), std::to_string(killAtReceipt)},
          killAfterMs, killedFirst);
    const int recovered = Spawn({self, "--session", d, std::to_string(r.Next()), "0", "0"}, 0, killedSecond);

    // The final record on disk, against the server's record of issued keys.
    const auto settings = DesktopSdk::DesktopSettings::Parse(ReadAll(dir / "assets/config/tvsdk_direct_config.json"));
    std::map<std::string, std::string> keyRewards;
    for (const auto& [key, grant] : DesktopSdk::GiftCodeServer::ReadIssued((dir / settings.folder / "redeem_state.json").string()))
        for (const auto& c : settings.codes)
            if (c.code == grant.code) keyRewards[key] = c.rewardJson;
    const fs::path main = dir / SaveManager::FileName, backup = dir / (std::string(SaveManager::FileName) + ".bak");
    std::optional<SaveData> record = SaveManager::FromJson(ReadAll(main));
    if (!record) record = SaveManager::FromJson(ReadAll(backup));
    // A session that never saved leaves no file: the game starts from a new record.
    if (!record && !fs::exists(main) && !fs::exists(backup)) record = SaveData();
    soak::LedgerCheck check;
    if (record) check = soak::CheckRecord(*record, keyRewards);
    int waiting = 0;
    if (record)
        for (const PendingRedeem& p : record->pendingRedeems)
            if (!RewardParser::ParseServer(p.rewardJson).empty()) ++waiting;
    std::set<std::string> granted;
    {
        std::istringstream lines(ReadAll(dir / "granted.log"));
        for (std::string k; std::getline(lines, k);) granted.insert(k);
    }
    // A session killed right after a grant's save has not logged it yet; the record has.
    if (record) granted.insert(record->grantedTransactions.begin(), record->grantedTransactions.end());
    int owed = 0;
    {
        std::istringstream lines(ReadAll(dir / "promised.log"));
        for (std::string k; std::getline(lines, k);) owed += !granted.count(k);
    }
    const std::string violations = ReadAll(dir / "violations.log");

    std::lock_guard<std::mutex> g(t.lock);
    ++t.runs;
    t.kills += killedFirst;
    t.granted += static_cast<int>(granted.size());
    t.doubled += check.doubled;
    t.lost += check.lost + waiting + owed;
    std::string why;
    if (!record) why = "no save record";
    else if (recovered != 0) why = "recovery session exited with " + std::to_string(recovered);
    else if (check.doubled || check.lost) why = "final record:" + check.detail;
    else if (waiting) why = std::to_string(waiting) + " receipts left ungranted after the replay";
    else if (owed) why = std::to_string(owed) + " answers with a saved receipt were never granted";
    else if (!violations.empty()) why = "during the sessions: " + violations;
    if (!violations.empty()) {
        t.doubled += violations.find("double=0") == std::string::npos ? 1 : 0;
        t.lost += violations.find("lost=0") == std::string::npos ? 1 : 0;
    }
    if (!why.empty()) {
        t.failures.push_back("run " + std::to_string(run) + " (" + d + "): " + why);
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
    if (argc == 6 && std::string(argv[1]) == "--session")
        return soak::RunSession(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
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
    std::printf("{\"runs\":%d,\"kills\":%d,\"granted\":%d,\"double\":%d,\"lost\":%d}\n", totals.runs, totals.kills,
                totals.granted, totals.doubled, totals.lost);
    return totals.doubled || totals.lost || !totals.failures.empty() ? 1 : 0;
}
