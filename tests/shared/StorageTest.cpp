/*
 * Tests that replacing a save file never leaves the main file missing or half written, and that
 * failures are reported. A back end that forwards to the POSIX one records each call and runs a
 * hook after it, so a test can inspect the disk in the middle of a save. The fixture gives each
 * test its own temporary folder and puts that back end in place. Faults are injected by Storage
 * itself, ahead of the back end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/Storage.h"
#include "shared/StorageBackend.h"

namespace lumo {
namespace {

namespace fs = std::filesystem;
using Storage::Backend;

// POSIX with a hook after every call, so a test can look at the disk between any two of them.
class Watching : public Backend {
public:
    std::function<void(const char*)> after = [](const char*) {};
    // When false, Link fails as on a file system without hard links, which forces the save onto
    // its copying path.
    bool hardLinks = true;
    std::vector<std::string> calls;

    int Stat(const std::string& p, bool* d) override { return Done("stat", P().Stat(p, d)); }
    int MakeFolder(const std::string& p) override { return Done("mkdir", P().MakeFolder(p)); }
    int Open(const std::string& p, Mode m) override { return Done("open", P().Open(p, m)); }
    ssize_t Read(int fd, char* b, size_t n) override { return Done("read", P().Read(fd, b, n)); }
    ssize_t Write(int fd, const char* b, size_t n) override { return Done("write", P().Write(fd, b, n)); }
    int Sync(int fd) override { return Done("fsync", P().Sync(fd)); }
    int Close(int fd) override { return Done("close", P().Close(fd)); }
    int Rename(const std::string& a, const std::string& b) override { return Done("rename", P().Rename(a, b)); }
    int Link(const std::string& a, const std::string& b) override {
        if (hardLinks) return Done("link", P().Link(a, b));
        // Set before Done runs, because Done saves errno on entry and hands that value back to the
        // caller.
        errno = EPERM;
        return Done("link", -1);
    }
    int Unlink(const std::string& p) override { return Done("unlink", P().Unlink(p)); }

private:
    static Backend& P() { return Storage::PosixBackend(); }
    // The real call has already run when this is entered, as its result is an argument. The hook
    // may open files and change errno, so the value left by the call is put back for Storage to
    // read.
    template <typename T>
    T Done(const char* name, T result) {
        const int saved = errno;
        calls.emplace_back(name);
        after(name);
        errno = saved;
        return result;
    }
};

class StorageTest : public ::testing::Test {
protected:
    fs::path dir;
    Watching watching;

    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/lumo_storage_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Storage::ResetForTests();
        Storage::SetBackend(&watching);
    }
    void TearDown() override {
        // Storage was given the address of watching, a member that dies with the fixture, so the
        // reset comes first.
        Storage::ResetForTests();
        fs::remove_all(dir);
    }
    std::string Main() const { return (dir / "save.json").string(); }
    std::string Temp() const { return Main() + ".tmp"; }
    std::string Backup() const { return Main() + ".bak"; }
    // Reads through a plain stream and not through Storage, so calling it from the hook does not
    // trigger the hook again. A missing file reads as an empty string.
    static std::string Read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool Replace(const std::string& text, std::string* error = nullptr) {
        return Storage::ReplaceWithBackup(Main(), Temp(), Backup(), text, error);
    }
};

// Between any two calls of a save the main file is there and complete: the old text until the
// last rename, the new one after it.
TEST_F(StorageTest, MainFileIsCompleteBetweenEveryTwoCalls) {
    for (const bool links : {true, false}) {
        // The folder itself goes too, so the first save of each pass has to succeed without one.
        fs::remove_all(dir);
        watching.hardLinks = links;
        ASSERT_TRUE(Replace("one"));
        ASSERT_TRUE(Replace("two"));
        int checks = 0;
        // Two saves have already left a main file and a backup, so only the calls of the third are
        // recorded and checked.
        watching.calls.clear();
        watching.after = [&](const char* call) {
            const std::string text = Read(Main());
            EXPECT_TRUE(text == "two" || text == "three") << call << " left '" << text << "'";
            checks++;
        };
        ASSERT_TRUE(Replace("three"));
        // The hook refers to the local counter, so it is replaced before this pass ends.
        watching.after = [](const char*) {};
        EXPECT_EQ(Read(Main()), "three");
        EXPECT_EQ(Read(Backup()), "two");
        EXPECT_FALSE(fs::exists(Temp()));
        EXPECT_GE(checks, 12);
        // A read during the save means the old text was copied to the backup; a hard link needs
        // none.
        const bool copied = std::find(watching.calls.begin(), watching.calls.end(), "read") != watching.calls.end();
        EXPECT_EQ(copied, !links) << "without hard links the backup is a copy";
    }
}

TEST_F(StorageTest, LeftoverSecondNameFromACrashIsReplaced) {
    ASSERT_TRUE(Replace("one"));
    // A hard link cannot be made over an existing name, so this leftover would block the backup if
    // the save did not deal with it. The temporary stream closes at the end of the statement,
    // which puts the text on disk before the save.
    std::ofstream(Backup() + ".tmp") << "stale";
    ASSERT_TRUE(Replace("two"));
    EXPECT_EQ(Read(Backup()), "one");
    EXPECT_FALSE(fs::exists(Backup() + ".tmp"));
}

// The fault seam counts the calls that reach whichever back end is in place.
TEST_F(StorageTest, FaultsReachAnyBackend) {
    ASSERT_TRUE(Replace("one"));
    watching.calls.clear();
    Storage::SetFaultForTests({.failAt = 3, .error = ENOSPC});
    std::string error;
    EXPECT_FALSE(Replace("two", &error));
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    // Storage counts the failed call but the back end does not see it. If two more calls followed
    // the failing third, the counts would be 5 and 4.
    EXPECT_EQ(watching.calls.size(), Storage::OpCountForTests() - 1u) << "the failed call never reaches the back end";
    EXPECT_EQ(Read(Main()), "one");
}

TEST_F(StorageTest, ProbeTellsMissingFromUnknown) {
    std::ofstream(Main()) << "x";
    EXPECT_EQ(Storage::Probe(Main()), Storage::Presence::Present);
    EXPECT_EQ(Storage::Probe(Backup()), Storage::Presence::Missing);
    // The fault hits the very next call, so the two ordinary probes have to come before it.
    Storage::SetFaultForTests({.failAt = 1, .error = EIO});
    std::string error;
    EXPECT_EQ(Storage::Probe(Main(), &error), Storage::Presence::Unknown);
    EXPECT_EQ(error, "stat " + Main() + ": Input/output error");
}

}  // namespace
}  // namespace lumo
