#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/dispatch/MainThreadDispatcher.h"
#include "platform/AppRoot.h"
#include "platform/CloudSave.h"
#include "platform/GameEventListener.h"
#include "platform/GameSnapshotProvider.h"
#include "platform/GiftCodeService.h"
#include "platform/Interop.h"
#include "platform/Json.h"
#include "platform/SdkAccount.h"
#include "platform/SdkBootstrap.h"
#include "platform/SdkTimers.h"
#include "platform/SdkTiming.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "progress/Inventory.h"
#include "progress/MiniJson.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace lumo::test {

using namespace lumo::TarvoSDK;

// The application root as the SDK package sees it: records every call; packaged-file reads
// wait until the test answers them.
class FakeRoot : public AppRoot {
public:
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> toasts;  // text, merge key
    bool bootShowing = true;
    struct Read {
        std::string path;
        int timeoutMs;
        std::function<void(const FileAnswer&)> done;
    };
    // Unanswered reads, oldest first. A test can inspect the path and time-out here before it
    // calls Answer.
    std::vector<Read> reads;

    void ShowBoot() override {
        calls.push_back("ShowBoot");
        bootShowing = true;
    }
    void ShowHome() override {
        calls.push_back("ShowHome");
        bootShowing = false;
    }
    bool IsBootScreenShowing() const override { return bootShowing; }
    // Toasts go to their own list and leave no entry in calls, so a check on the exact content of
    // calls is not disturbed by them.
    void ShowToast(const std::string& text, const std::string& key) override { toasts.emplace_back(text, key); }
    void HideAllToasts() override { calls.push_back("HideAllToasts"); }
    void CloseGiftCodePanel() override { calls.push_back("CloseGiftCodePanel"); }
    void MarkBackHandled() override { calls.push_back("MarkBackHandled"); }
    void ReadPackagedFile(const std::string& path, int timeoutMs, std::function<void(const FileAnswer&)> done) override {
        reads.push_back({path, timeoutMs, std::move(done)});
    }

    // Answers the oldest unanswered read.
    void Answer(bool ok, const std::string& textOrError) {
        ASSERT_FALSE(reads.empty());
        Read r = std::move(reads.front());
        // The read leaves the queue before its callback runs, because the callback may request
        // another file and so change reads.
        reads.erase(reads.begin());
        FileAnswer a;
        a.ok = ok;
        (ok ? a.text : a.error) = textOrError;
        r.done(a);
    }
};

// A host bridge object that records calls and answers from a script; the test raises the
// host's events and snapshot calls through the proxies it was given.
class FakeHost : public HostObject {
public:
    struct Shared {
        std::mutex lock;
        std::vector<std::string> calls;  // "method(arg,...)"
        std::map<std::string, InteropValue> answers;
        std::map<std::string, std::string> throws;  // method -> message
        std::shared_ptr<GameEventListener> listener;
        std::shared_ptr<GameSnapshotProvider> provider;
        int constructed = 0;
    };
    // The record is static because hosts are created by the factory given to Interop, and a test
    // has no pointer to them. It also outlives each host object.
    static Shared& S() {
        static Shared s;
        return s;
    }
    static void Reset() {
        Shared& s = S();
        std::lock_guard<std::mutex> g(s.lock);
        s.calls.clear();
        // A method without an entry here returns a default InteropValue. Tests change the map to
        // script another answer; the next Reset restores these four.
        s.answers = {{"installBuiltinUi", true}, {"isSignedIn", true}, {"signOut", true}, {"restartApplication", false}};
        s.throws.clear();
        s.listener.reset();
        s.provider.reset();
        s.constructed = 0;
    }
    static std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> g(S().lock);
        return S().calls;
    }
    static std::vector<std::string> CallsNamed(const std::string& prefix) {
        std::vector<std::string> out;
        // Calls takes the lock and returns a copy. Taking the lock here as well would deadlock,
        // since std::mutex is not recursive. The match is by prefix, so add the bracket, as in
        // "signOut(", to exclude longer method names.
        for (const std::string& c : Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }

    FakeHost() {
        std::lock_guard<std::mutex> g(S().lock);
        ++S().constructed;
    }

    InteropValue Call(const std::string& method, const std::vector<InteropValue>& args) override {
        std::lock_guard<std::mutex> g(S().lock);
        std::string line = method + "(";
        // Only strings and references are written out. Any other argument leaves its place blank,
        // so a call of m with "a" and a number is recorded as "m(a,)".
        for (size_t i = 0; i < args.size(); ++i) {
            if (i) line += ",";
            if (auto* s = std::get_if<std::string>(&args[i])) line += *s;
            else if (auto* r = std::get_if<InteropRef>(&args[i])) {
                // Keeping the shared pointer lets the test act as the host later. If several
                // listeners are passed, the last one is kept.
                if (auto l = std::dynamic_pointer_cast<GameEventListener>(*r)) S().listener = l, line += "listener";
                else if (auto p = std::dynamic_pointer_cast<GameSnapshotProvider>(*r)) S().provider = p, line += "provider";
                else line += "object";
            }
        }
        // The call is recorded before a scripted exception is thrown, so failed calls are listed
        // too. An entry in throws wins over one in answers.
        S().calls.push_back(line + ")");
        if (auto it = S().throws.find(method); it != S().throws.end()) throw InteropError(it->second);
        if (auto it = S().answers.find(method); it != S().answers.end()) return it->second;
        return {};
    }
};

// Clean static state, a private data folder, captured logs, a manual real-time clock and the
// fake host registered as the bridge class.
class PlatformTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::mutex logLock;
    std::vector<std::string> logs;
    // Atomic because the SDK reads it through nowMs, possibly from another thread than the one
    // that advances it.
    std::atomic<int64_t> clockMs{1000};
    FakeRoot root;

    void SetUp() override {
        // mkdtemp writes the unique name into this array, so it must be writable and cannot be a
        // pointer to a literal.
        char tmpl[] = "/tmp/lumo_platform_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("LUMO_DATA_DIR", dir.c_str(), 1);
        // This must come before the clock, the time-out and the bridge class are set, because it
        // also resets SdkTiming and Interop.
        ResetAll();
        Log::SetCapture([this](LogLevel, const std::string& line) {
            std::lock_guard<std::mutex> g(logLock);
            logs.push_back(line);
        });
        SdkTiming::Current().nowMs = [this] { return clockMs.load(); };
        SdkTiming::Current().dispatchTimeoutMs = 200;
        FakeHost::Reset();
        Interop::RegisterClass(TarvoSdkBridge::BridgeClassName, [] { return std::make_shared<FakeHost>(); });
        Interop::SetCurrentActivity(std::make_shared<InteropObject>());
    }

    void TearDown() override {
        DesktopSdk::DesktopHost::JoinRetired();
        ResetAll();
        // The capture refers to this fixture's logs and lock, so it is removed before the fixture
        // is destroyed.
        Log::SetCapture(nullptr);
        unsetenv("LUMO_DATA_DIR");
        // With an error code, remove_all reports a file system error through ec instead of
        // throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    static void ResetAll() {
        GiftCodeService::Stop();
        SdkBootstrap::Stop();
        TarvoSdkBridge::Stop();
        DesktopSdk::DesktopHost::JoinRetired();
        CloudSave::Stop();
        SdkAccount::Stop();
        SdkTimers::Stop();
        SdkTiming::ResetForTests();
        MainThreadDispatcher::Stop();
        Interop::ResetForTests();
        Scene::DestroyAll();
        Storage::ResetForTests();
        SaveManager::Stop();
        Inventory::Stop();
        // A host whose last owner was a queued call or the interop registry retires its threads only
        // now; join them too, or one may still be writing into the data folder the next test clears.
        DesktopSdk::DesktopHost::JoinRetired();
    }

public:
    // One frame of the game loop: the dispatcher's driver runs the queued work and the timers.
    static void Frame() { Scene::Update(); }

protected:
    void Advance(int64_t ms) {
        // The clock moves before the frame so that timers see the new time. Advance(500) at 1000
        // runs a single frame at 1500, not one for each step between.
        clockMs += ms;
        Frame();
    }

    std::vector<std::string> Logs() {
        std::lock_guard<std::mutex> g(logLock);
        return logs;
    }
    bool Logged(const std::string& line) {
        for (const std::string& l : Logs())
            if (l == line) return true;
        return false;
    }
    bool LoggedStarting(const std::string& prefix) {
        for (const std::string& l : Logs())
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    int CountLogged(const std::string& line) {
        int n = 0;
        for (const std::string& l : Logs()) n += l == line;
        return n;
    }

    // The start sequence up to "BootstrapReady" against the fake host.
    void StartSignedIn(const std::string& user = "u1") {
        // The order matters: Begin issues the configuration read that Answer completes, and the
        // bridge must be initialized before the host has a listener to call. The user name is
        // pasted into the JSON as it is, so it must not need escaping. A failed ASSERT leaves only
        // this helper, not the calling test.
        SdkBootstrap::Install(root);
        SdkBootstrap::Begin();
        root.Answer(true, "{\"cfg\":1}");
        ASSERT_TRUE(TarvoSdkBridge::IsInitialized());
        RaiseFromHost("BootstrapReady", "{\"userId\":\"" + user + "\",\"displayName\":\"Pilot\"}");
        Frame();
        ASSERT_TRUE(SdkAccount::IsReady());
    }

    // An event raised by the host through the listener it was given.
    static void RaiseFromHost(const std::string& event, const std::string& payload) {
        // The local shared pointer keeps the listener alive during the call, even if handling the
        // event drops the stored one.
        auto l = FakeHost::S().listener;
        ASSERT_TRUE(l);
        l->onGameEvent(event, payload);
    }
};

}  // namespace lumo::test
