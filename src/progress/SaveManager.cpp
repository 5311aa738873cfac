#include "progress/SaveManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "battle/Balance.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace lumo::SaveManager {

Event<const std::string&> Saved;
Event<> Replaced;

namespace {

// Empty until Load or ReplaceAll fills it. The local static is built on first use, so it does not
// depend on the initialization order of other globals.
std::optional<SaveData>& Current() {
    static std::optional<SaveData> data;
    return data;
}

// Where the next save may go, decided by what Load found on disk.
enum class Target {
    MainWithBackup,  // the usual rotation: the main file becomes the backup
    MainOnce,        // the main file is damaged: replace it once, keeping the good backup
    MainOnly,        // the backup could not be read (and no main file loaded): it is never replaced
    BackupOnly,      // the main file could not be read: it is never replaced, the backup carries this run
    Nowhere,         // neither file could be read: both are left as they are
};

// Set by Load; Save changes it only from MainOnce to MainWithBackup.
Target& SaveTarget() {
    static Target target = Target::MainWithBackup;
    return target;
}

enum class Found { Record, Missing, Damaged, Unreadable };

struct ReadResult {
    Found found;
    std::optional<SaveData> record;
    std::string text;  // of a damaged file, to tell it from a copy already kept
};

// A file that cannot be read is not a damaged file: it may hold newer progress than anything
// else, so it is told apart from one whose text is not a record.
ReadResult TryRead(const std::string& path) {
    std::string error;
    const Storage::Presence presence = Storage::Probe(path, &error);
    if (presence == Storage::Presence::Missing) return {Found::Missing, std::nullopt, {}};
    std::optional<std::string> text;
    if (presence == Storage::Presence::Present) text = Storage::ReadAll(path, &error, MaxFileBytes);
    if (!text) {
        Log::Warning("[Save] read failed " + path + ": " + error);
        return {Found::Unreadable, std::nullopt, {}};
    }
    if (text->size() > MaxFileBytes) {
        Log::Warning("[Save] " + path + " is over the " + std::to_string(MaxFileBytes) +
                     " bytes a save may hold; not read");
        return {Found::Damaged, std::nullopt, std::move(*text)};
    }
    std::optional<SaveData> record = FromJson(*text);
    if (!record) return {Found::Damaged, std::nullopt, std::move(*text)};
    return {Found::Record, std::move(record), {}};
}

// Before a file that is not a record can be written over, a person's way back to it: a copy
// under a name of its own. Without that copy the file counts as unreadable and stays untouched.
void KeepDamaged(const std::string& path, ReadResult& r) {
    if (r.found != Found::Damaged) return;
    if (r.text.size() <= MaxFileBytes && Storage::Exists(PathKept(1))) {
        const auto newest = Storage::ReadAll(PathKept(1), nullptr, MaxFileBytes);
        if (newest && *newest == r.text) return;  // kept at an earlier start that saved nothing
    }
    std::vector<std::string> copies;
    for (int n = 1; n <= KeptCopies; n++) copies.push_back(PathKept(n));
    std::string error;
    if (Storage::KeepCopy(path, copies, &error)) {
        Log::Warning("[Save] kept a copy of " + path + " as " + copies[0]);
        return;
    }
    Log::Error("[Save] could not keep a copy of " + path + " (" + error + "); it is left untouched");
    r.found = Found::Unreadable;
}

// The options are the player's own choices: a value out of range (a hand-edited file) goes to the
// nearest one the game offers instead of failing the whole record.
void RepairSettings(SaveData& d) {
    d.soundVolume = std::clamp(d.soundVolume, 0, SaveData::MaxVolume);
    d.musicVolume = std::clamp(d.musicVolume, 0, SaveData::MaxVolume);
    d.shake = std::clamp(d.shake, SaveData::ShakeOff, SaveData::ShakeFull);
    d.colourVision = std::clamp(d.colourVision, SaveData::VisionStandard, SaveData::VisionTritanopia);
    int nearest = SaveData::TextSizes[0];
    for (const int size : SaveData::TextSizes)
        if (std::abs(static_cast<int64_t>(size) - d.textSize) < std::abs(static_cast<int64_t>(nearest) - d.textSize)) nearest = size;
    d.textSize = nearest;
    d.aimSensitivity = std::clamp(d.aimSensitivity, SaveData::MinSensitivity, SaveData::MaxSensitivity);
    d.tipsSeen &= SaveData::AllTips;
}

int64_t NowUnixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string PathMain() { return Storage::PathIn(FileName); }
std::string PathTemp() { return PathMain() + ".tmp"; }
std::string PathBackup() { return PathMain() + ".bak"; }
std::string PathKept(int n) { return PathMain() + ".damaged" + std::to_string(n); }

SaveData& Data() {
    // Load leaves a record even when no file gives one, so the dereference below holds.
    if (!Current()) Load();
    return *Current();
}

bool IsLoaded() { return Current().has_value(); }

void Load() {
    ReadResult main = TryRead(PathMain());
    std::optional<SaveData> loaded = std::move(main.record);
    Found backup = Found::Missing;
    if (!loaded) {
        ReadResult b = TryRead(PathBackup());
        KeepDamaged(PathBackup(), b);
        backup = b.found;
        loaded = std::move(b.record);
    }
    KeepDamaged(PathMain(), main);
    const char* from = loaded ? "the backup" : "a new record";
    switch (main.found) {
        case Found::Record:
        case Found::Missing:
            SaveTarget() = backup == Found::Unreadable ? Target::MainOnly : Target::MainWithBackup;
            break;
        case Found::Damaged:
            SaveTarget() = backup == Found::Unreadable ? Target::MainOnly : Target::MainOnce;
            Log::Warning("[Save] the main file is damaged; loaded " + std::string(from));
            break;
        case Found::Unreadable:
            SaveTarget() = backup == Found::Unreadable ? Target::Nowhere : Target::BackupOnly;
            Log::Error("[Save] the main file could not be read and is left untouched; loaded " + std::string(from) +
                       (SaveTarget() == Target::Nowhere ? ", and nothing is saved this run"
                                                        : ", and this run saves to the backup"));
            break;
    }
    if (!loaded) loaded.emplace();
    if (Current()) *Current() = std::move(*loaded);
    else Current() = std::move(loaded);
    Migrate(*Current());
    Replaced();
}

bool Save(const std::string& reason) {
    if (!Current()) return false;
    SaveData& d = *Current();
    d.updatedAtUnixMs = NowUnixMs();
    auto& keys = d.grantedTransactions;
    if (keys.size() > static_cast<size_t>(MaxTransactionKeys))
        keys.erase(keys.begin(), keys.end() - MaxTransactionKeys);
    std::string error;
    const std::string text = ToJson(d);
    bool written = false;
    if (text.size() > MaxFileBytes) {
        Log::Error("[Save] write failed: the record is " + std::to_string(text.size()) + " bytes, over the " +
                   std::to_string(MaxFileBytes) + " a save may hold; the file keeps its last record");
        return false;
    }
    switch (SaveTarget()) {
        case Target::MainWithBackup:
            written = Storage::ReplaceWithBackup(PathMain(), PathTemp(), PathBackup(), text, &error);
            break;
        case Target::MainOnce:
        case Target::MainOnly:
            written = Storage::Replace(PathMain(), PathTemp(), text, &error);
            break;
        case Target::BackupOnly:
            written = Storage::Replace(PathBackup(), PathTemp(), text, &error);
            break;
        case Target::Nowhere:
            error = "neither the main file nor the backup could be read at start; both are left untouched";
            break;
    }
    if (!written) {
        Log::Error("[Save] write failed: " + error);
        return false;
    }
    if (SaveTarget() == Target::MainOnce) SaveTarget() = Target::MainWithBackup;
    Saved(reason);
    return true;
}

// With write set, Saved handlers run before Replaced handlers. Replaced is raised even when the
// write fails, because memory already holds the new record.
void ReplaceAll(SaveData next, const std::string& reason, bool write) {
    Migrate(next);
    if (Current()) *Current() = std::move(next);
    else Current() = std::move(next);
    if (write) Save(reason);
    Replaced();
}

void ResetLocal() {
    SaveData fresh;
    // Data loads the record first if needed, so receipts that exist only on disk are kept too.
    // They must be copied before ReplaceAll overwrites the record.
    fresh.pendingRedeems = Data().pendingRedeems;
    ReplaceAll(std::move(fresh), "logout_reset", true);
}

void RecordWin(int level, int stars) {
    if (level < 1 || level > Balance::Levels) {
        Log::Warning("[Save] win of level " + std::to_string(level) + " ignored: not a campaign level");
        return;
    }
    SaveData& d = Data();
    // Levels without a result are padded with 0: a win of level 5 on a two-entry list adds three
    // entries, and the last is then set.
    if (d.stars.size() < static_cast<size_t>(level)) d.stars.resize(static_cast<size_t>(level), 0);
    // A replay with fewer stars keeps the better result.
    if (d.stars[static_cast<size_t>(level - 1)] < stars) d.stars[static_cast<size_t>(level - 1)] = stars;
    // Only a win at or beyond the current level moves it: at level 7, winning 3 changes nothing
    // and winning 7 gives 8.
    if (level >= d.level) d.level = std::min(level + 1, Balance::Levels + 1);
}

std::string ToJson() { return ToJson(Data()); }

bool IsTransactionGranted(const std::string& key) {
    if (key.empty()) return false;
    const auto& keys = Data().grantedTransactions;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void MarkTransactionGranted(const std::string& key) {
    // The lookup keeps each key from being added twice, so duplicates do not use up the places
    // Save keeps.
    if (key.empty() || IsTransactionGranted(key)) return;
    Data().grantedTransactions.push_back(key);
}

void Migrate(SaveData& d) {
    if (d.items.size() != SaveData::StartItems.size()) {
        std::vector<int> items(SaveData::StartItems.begin(), SaveData::StartItems.end());
        std::copy_n(d.items.begin(), std::min(items.size(), d.items.size()), items.begin());
        d.items = std::move(items);
    }
    if (d.upgrades.size() != static_cast<size_t>(Balance::UpgradeCount)) {
        std::vector<int> upgrades(Balance::UpgradeCount, 0);
        std::copy_n(d.upgrades.begin(), std::min(upgrades.size(), d.upgrades.size()), upgrades.begin());
        d.upgrades = std::move(upgrades);
    }
    for (int& n : d.items) n = std::max(n, 0);
    for (int& u : d.upgrades) u = std::clamp(u, 0, Balance::UpgradeMax);
    d.coins = std::max(d.coins, 0);
    for (int& s : d.stars) s = std::clamp(s, 0, MaxStars);
    d.runsPlayed = std::max(d.runsPlayed, 0);
    d.endlessBest = std::max(d.endlessBest, 0);
    d.level = std::clamp(d.level, 1, Balance::Levels + 1);
    // A file may hold any number of entries; the campaign has no more levels than these.
    if (d.stars.size() > static_cast<size_t>(Balance::Levels)) d.stars.resize(Balance::Levels);
    RepairSettings(d);
    d.version = SaveData::CurrentVersion;
}

void Stop() {
    Current().reset();
    SaveTarget() = Target::MainWithBackup;
    Saved.Clear();
    Replaced.Clear();
}

}  // namespace lumo::SaveManager
