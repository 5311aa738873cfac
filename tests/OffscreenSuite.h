#pragma once
#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/core/Scene.h"
#include "engine/host/offscreen/OffscreenContext.h"

namespace lumo {

// A test suite sharing one W x H offscreen GL context; its tests skip where none can be made.
template <int W, int H>
class OffscreenSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ctx = OffscreenContext::Create(W, H).release(); }
    static void TearDownTestSuite() {
        Scene::DestroyAll();
        Asset::DestroyAllForTests();
        delete ctx;
        ctx = nullptr;
    }
    void SetUp() override {
        if (!ctx) GTEST_SKIP() << "no GLES 3 offscreen context (EGL surfaceless Mesa) on this machine";
    }
    static inline OffscreenContext* ctx = nullptr;
};

}  // namespace lumo
