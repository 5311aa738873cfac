/*
 * Interrupts saves and checks that the next start still finds a whole record. Faults are injected
 * at one file operation after another, the operating system is made to refuse a write, and a child
 * process is killed while saving. Data() hands out the record in memory and Save writes it; Stop
 * drops it, so the next Load or Data() reads the disk again. That pair stands for a restart
 * throughout.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <random>
#include <string>

#include "ProgressTestSupport.h"

namespace lumo {
namespace {

using test::ProgressTest;

struct FaultMode {
    const char* name;
    // The errno the failing operation reports; its strerror text must show up in the log. Crash
    // modes leave it 0.
    int error;
    bool crash;
    int savesBefore;  // 1: only a main file exists; 2: main and backup; 0: a damaged main and a good backup
};
void PrintTo(const FaultMode& c, std::ostream* os) { *os << c.name; }

class SaveUnderFault : public ProgressTest, public ::testing::WithParamInterface<FaultMode> {
protected:
    // Empties the folder but keeps it, so that each value of k starts from the same files.
    void ClearFolder() {
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    }
};

// For every file operation k of one save: fail it (or die just before it), then start again
// from the disk. The record found must be the old one or the new one, never a fresh record.
TEST_P(SaveUnderFault, EveryOperationLeavesTheOldOrTheNewRecord) {
    const FaultMode& mode = GetParam();
    // Operations count from 1. The loop ends at the first k the save never reaches; 200 only stops
    // a save that would go on forever.
    int k = 1;
    for (;; k++) {
        ASSERT_LT(k, 200) << "the save never finished";
        ClearFolder();
        // Clears the fault of the previous round first, since the setup saves below have to
        // succeed.
        Storage::SetFaultForTests({});
        SaveManager::Stop();
        logs.clear();
        if (mode.savesBefore == 0) {
            // The main file is cut off in the middle of a key, so Load has to take 111 from the
            // backup.
            WriteFile(Main(), R"({"coins":100,"ite)");
            WriteFile(Backup(), R"({"coins":111})");
            SaveManager::Load();
            ASSERT_EQ(SaveManager::Data().coins, 111);
        } else {
            // Saving 100 and then 111 makes 100 the older record. Finding 100 after the fault
            // fails the test, because only 111 or 222 is accepted.
            if (mode.savesBefore == 2) {
                SaveManager::Data().coins = 100;
                ASSERT_TRUE(SaveManager::Save("setup"));
            }
            SaveManager::Data().coins = 111;
            ASSERT_TRUE(SaveManager::Save("setup"));
        }

        SaveManager::Data().coins = 222;
        Storage::SetFaultForTests({.failAt = k, .error = mode.error, .crash = mode.crash});
        const bool ok = SaveManager::Save("under_fault");
        // Fewer than k operations means the fault was never hit and the save ran through. With 13
        // operations in a save, k = 14 is the first such round.
        const bool finished = Storage::OpCountForTests() < k;
        Storage::SetFaultForTests({});
        EXPECT_TRUE(std::filesystem::exists(Main())) << "k=" << k << ": the main file went missing";
        if (finished) {
            EXPECT_TRUE(ok);
        } else {
            EXPECT_EQ(SaveManager::Data().coins, 222) << "the record in memory must survive a failed save";
            // A process that died could not have logged anything, so the message is asked for only
            // when an error was reported.
            if (!mode.crash) {
                EXPECT_TRUE(Logged("[Save] write failed: ")) << "k=" << k << "\n" << AllLogs();
                EXPECT_TRUE(Logged(std::strerror(mode.error))) << "k=" << k << "\n" << AllLogs();
            }
        }

        // Plays the restart: the 222 in memory is dropped and the record comes from the files.
        // After a failed save either value is fine, because the fault may have struck after the
        // new file was in place; after a reported success it must be 222.
        SaveManager::Stop();
        SaveManager::Load();
        const int coins = SaveManager::Data().coins;
        EXPECT_TRUE(coins == 111 || coins == 222) << "k=" << k << " loaded " << coins;
        if (ok) {
            EXPECT_EQ(coins, 222) << "k=" << k;
        }

        // The game goes on: the next save works and is the one found.
        SaveManager::Data().coins = 333;
        ASSERT_TRUE(SaveManager::Save("after")) << "k=" << k << "\n" << AllLogs();
        // No Load is needed here, because Data() reads the file itself once Stop has dropped the
        // record.
        SaveManager::Stop();
        EXPECT_EQ(SaveManager::Data().coins, 333) << "k=" << k;
        if (finished) break;
    }
    // Folder check, temp open/write/fsync/close, stat, unlink and link of the backup's second
    // name, two renames, folder open/fsync/close.
    EXPECT_GE(k - 1, mode.savesBefore == 0 ? 9 : 13) << "the seam must see every file operation of a save";
    // The last k is one past the final operation, so k - 1 is the number of operations in a save.
    RecordProperty("operations", k - 1);
}

INSTANTIATE_TEST_SUITE_P(Storage, SaveUnderFault,
                         ::testing::Values(FaultMode{"EioFirstSave", EIO, false, 1},
                                           FaultMode{"EioWithBackup", EIO, false, 2},
                                           FaultMode{"NoSpace", ENOSPC, false, 2},
                                           FaultMode{"ReadOnly", EROFS, false, 2},
                                           FaultMode{"CrashFirstSave", 0, true, 1},
                                           FaultMode{"CrashWithBackup", 0, true, 2},
                                           FaultMode{"EioDamagedMain", EIO, false, 0},
                                           FaultMode{"CrashDamagedMain", 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressTest, ReadOnlyFolderKeepsTheGameGoing) {
    SaveManager::Data().coins = 111;
    ASSERT_TRUE(SaveManager::Save("setup"));
    const std::string onDisk = ReadFile(Main());
    int saved = 0;
    // Added after the setup save, so the count covers the two saves below: 0 after the refused
    // one, 1 after the good one.
    SaveManager::Saved.Add([&](const std::string&) { saved++; });

    Storage::SetFaultForTests({.readOnly = true});
    SaveManager::Data().coins = 555;
    EXPECT_FALSE(SaveManager::Save("settings"));
    EXPECT_TRUE(Logged("[Save] write failed: open " + Temp().string() + ": Read-only file system")) << AllLogs();
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(SaveManager::Data().coins, 555);
    // The save fails on opening the temporary file, before the main file is touched, so its
    // contents stay the same.
    EXPECT_EQ(ReadFile(Main()), onDisk);
    EXPECT_FALSE(std::filesystem::exists(Temp()));

    Storage::SetFaultForTests({});
    // The 555 is still in memory, so saving again is enough once the folder is writable.
    EXPECT_TRUE(SaveManager::Save("settings"));
    EXPECT_EQ(saved, 1);
}

// A real failure of the operating system that holds for root too: the folder's path runs
// through a regular file.
TEST_F(ProgressTest, UnusableFolderFailsWithTheSystemsReason) {
    WriteFile(dir / "file", "x");
    // The variable takes effect after SetUp too, so a test can redirect its saves; TearDown still
    // removes the original folder through dir.
    setenv("LUMO_DATA_DIR", (dir / "file" / "saves").c_str(), 1);
    SaveManager::Data().coins = 7;
    EXPECT_FALSE(SaveManager::Save("x"));
    EXPECT_TRUE(Logged("[Save] write failed: ")) << AllLogs();
    EXPECT_TRUE(Logged("Not a directory")) << AllLogs();
    EXPECT_EQ(SaveManager::Data().coins, 7);
}

TEST_F(ProgressTest, FolderWithoutWritePermission) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders; the seam and the not-a-folder cases cover this";
    }
    SaveManager::Data();
    ASSERT_TRUE(SaveManager::Save("setup"));
    // Read and execute still allow looking up and reading files, but creating the temporary file
    // is refused. TearDown gives the permissions back.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SaveManager::Data().coins = 9;
    EXPECT_FALSE(SaveManager::Save("x"));
    EXPECT_TRUE(Logged("Permission denied")) << AllLogs();
    EXPECT_EQ(SaveManager::Data().coins, 9);
}

// A child saves in a tight loop and is killed at a random moment; what it leaves behind must be
// one complete record it wrote, in the main file, which is never missing once it exists.
TEST_F(ProgressTest, KilledWhileSavingLeavesARecordItWrote) {
    constexpr int Kills = 300;
    // A fixed seed repeats the same delays, though where in a save the kill lands still depends on
    // scheduling.
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> delayUs(0, 12000);
    int mainPresent = 0, backupPresent = 0, tempLeft = 0, loaded = 0, maxRecord = 0;
    for (int it = 0; it < Kills; it++) {
        // A new folder per kill keeps an earlier child's files from passing for this one's.
        const auto runDir = dir / ("run" + std::to_string(it));
        setenv("LUMO_DATA_DIR", runDir.c_str(), 1);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFds[0]);
            // Replaces the inherited capture, which would pile up lines in the child's copy of the
            // fixture during the endless loop.
            Log::SetCapture([](LogLevel, const std::string&) {});
            // Drops the record inherited from the parent, so the child starts from its own empty
            // folder.
            SaveManager::Stop();
            for (int i = 1;; i++) {
                SaveData& d = SaveManager::Data();
                // The other fields follow from i and it, so a mix of two records would show. For i
                // = 45, stars holds 5 entries of 1 and the transaction is "tx45".
                d.coins = i;
                d.runsPlayed = i;
                d.endlessBest = it;
                d.stars.assign(static_cast<size_t>(i % 40), i % 4);
                d.grantedTransactions = {"tx" + std::to_string(i)};
                SaveManager::Save("kill_test");
                // The byte tells the parent that the first Save call has returned. _exit leaves
                // without running the test program's exit handlers in the child.
                if (i == 1 && write(pipeFds[1], "s", 1) != 1) _exit(2);
            }
        }
        // With its own write end still open, the parent would block in read if the child died
        // early; closed, read returns 0 and the assertion fails.
        close(pipeFds[1]);
        char c = 0;
        ASSERT_EQ(read(pipeFds[0], &c, 1), 1) << "the child never saved";
        close(pipeFds[0]);
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting for the child's end guarantees that nobody is writing while the files are
        // examined.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Rules out a child that left through _exit(2) instead of being killed.
        ASSERT_TRUE(WIFSIGNALED(status));

        const bool mainThere = std::filesystem::exists(runDir / SaveManager::FileName);
        EXPECT_TRUE(mainThere) << "kill " << it << ": no main file";
        mainPresent += mainThere ? 1 : 0;
        // The backup and the temporary file are counted for the report but not required, since the
        // kill may land before or after either exists.
        backupPresent += std::filesystem::exists(runDir / (std::string(SaveManager::FileName) + ".bak")) ? 1 : 0;
        tempLeft += std::filesystem::exists(runDir / (std::string(SaveManager::FileName) + ".tmp")) ? 1 : 0;
        SaveManager::Stop();
        logs.clear();
        const SaveData& d = SaveManager::Data();
        // Whichever record was loaded supplies i, and the fields below are worked out from it
        // again and compared.
        const int i = d.coins;
        ASSERT_GE(i, 1) << "kill " << it << ": a fresh record after a save";
        EXPECT_EQ(d.runsPlayed, i) << "kill " << it;
        EXPECT_EQ(d.endlessBest, it);
        EXPECT_EQ(d.stars, std::vector<int>(static_cast<size_t>(i % 40), i % 4)) << "kill " << it;
        EXPECT_EQ(d.grantedTransactions, std::vector<std::string>{"tx" + std::to_string(i)});
        // Loading has to be silent too: any logged line fails the test, even when the fields
        // match.
        EXPECT_TRUE(logs.empty()) << "kill " << it << ": " << AllLogs();
        loaded += logs.empty() && d.runsPlayed == i ? 1 : 0;
        maxRecord = std::max(maxRecord, i);
    }
    std::cout << "[ kill test ] " << Kills << " kills, main file present after " << mainPresent << ", backup after "
              << backupPresent << ", temporary file left by " << tempLeft << ", a complete record the child wrote loaded "
              << loaded << " times, up to record " << maxRecord << "\n";
    RecordProperty("kills", Kills);
    RecordProperty("mainPresent", mainPresent);
    RecordProperty("loaded", loaded);
}

}  // namespace
}  // namespace lumo
