/*
 * Polls text requests to Resources until they finish, and checks the three answers: the text, an
 * open error or a time-out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/core/Resources.h"

namespace lumo {
namespace {

bool WaitDone(TextRequest& r) {
    // The deadline uses the steady clock, so a change of system time cannot shorten or stretch the
    // wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!r.Done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return r.Done();
}

// The packaged SDK configuration is read on a worker thread, with a time-out.
TEST(PackagedRead, AnswersTheTextAMissingFileOrATimeOut) {
    auto shipped = Resources::RequestText("config/tvsdk_direct_config.json", 5000);
    ASSERT_TRUE(WaitDone(*shipped));
    EXPECT_TRUE(shipped->Ok());
    EXPECT_EQ(shipped->Text(), Resources::ReadText("config/tvsdk_direct_config.json").value());

    auto missing = Resources::RequestText("config/none.json", 5000);
    ASSERT_TRUE(WaitDone(*missing));
    EXPECT_FALSE(missing->Ok());
    EXPECT_NE(missing->Error().find("cannot open"), std::string::npos);

    // With a limit of 0 ms the request is done before anything answers it. Finish then arrives
    // second and must leave both the failure and its message as they were.
    TextRequest slow("config/slow.json", 0);
    EXPECT_TRUE(slow.Done());
    slow.Finish(true, "late");
    EXPECT_FALSE(slow.Ok()) << "a late result does not replace the time-out";
    EXPECT_EQ(slow.Error(), "reading config/slow.json timed out after 0 ms");
}

}  // namespace
}  // namespace lumo
