#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Graphics.h"
#include "engine/host/offscreen/OffscreenContext.h"
#include "platform/TarvoSdkBridge.h"
#include "platform/desktop/DesktopHost.h"
#include "progress/SaveManager.h"

namespace lumo {

// The whole game headless on a scratch data folder: the desktop host, the root, its screens.
class AppFixture : public testing::Test {
protected:
    std::unique_ptr<OffscreenContext> ctx;
    std::string dir;

    void SetUp() override {
        char tmpl[] = "/tmp/lumo_app_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("LUMO_DATA_DIR", dir.c_str(), 1);
        ctx = OffscreenContext::Create(540, 1170);
        if (!ctx) GTEST_SKIP() << "no offscreen GLES 3 context";
        DesktopSdk::DesktopHost::Register(TarvoSDK::TarvoSdkBridge::BridgeClassName);
        // The logic under test needs no pixels; drawing them in software would take most of the time.
        Graphics::UseNullBackend();
    }

    void TearDown() override {
        App::Shutdown();
        ctx.reset();
        unsetenv("LUMO_DATA_DIR");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // The game as the desktop launches it: the host's threads are joined at shutdown.
    static void Launch(App::Options options = {}) {
        options.joinHostThreads = [] { DesktopSdk::DesktopHost::JoinRetired(); };
        App::Launch(std::move(options));
    }

    // A save on disk before launch, as an earlier session would have left it.
    void WriteSave(const SaveData& d) {
        SaveManager::Stop();
        SaveManager::Data() = d;
        ASSERT_TRUE(SaveManager::Save("test"));
        SaveManager::Stop();
    }

    void Frames(int n, float seconds = 1.0f / 60.0f) { ctx->RunFrames(n, seconds); }
    // One frame with the back key (Escape) pressed in it.
    void Back() {
        ctx->RunFrames(1, 1.0f / 60.0f, [](int) {
            Input::FeedKey(Key::Escape, true);
        });
        ctx->RunFrames(1, 1.0f / 60.0f, [](int) { Input::FeedKey(Key::Escape, false); });
    }
    // Runs frames until the home screen shows (the desktop host signs in after a short delay).
    bool UntilHome(int maxFrames = 600);
};

}  // namespace lumo
