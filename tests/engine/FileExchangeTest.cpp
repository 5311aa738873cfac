/*
 * Walks FileExchange through one save and one pick against a fake backend made of two lambdas.
 * Saving calls the backend at once, while a pick waits until both Picked and Deliver have been
 * called, in that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/FileExchange.h"

namespace lumo {
namespace {

// A picked file reaches the game once, at the frame's start, and only the one asked for.
TEST(FileExchange, APickedFileIsDeliveredOnceAtTheStartOfAFrame) {
    std::vector<std::string> saved;
    int pickers = 0;
    FileExchange::SetBackend({[&](const std::string& name, const std::string& bytes) { saved.push_back(name + ":" + bytes); },
                              [&] { pickers++; }});
    ASSERT_TRUE(FileExchange::Available());
    FileExchange::Save("run.lvr", "abc");
    EXPECT_EQ(saved, std::vector<std::string>{"run.lvr:abc"});

    std::vector<std::string> got;
    FileExchange::Pick([&](const std::string& bytes) { got.push_back(bytes); });
    EXPECT_EQ(pickers, 1);
    FileExchange::Deliver();
    EXPECT_TRUE(got.empty()) << "nothing picked yet (or the player cancelled)";
    FileExchange::Picked("bytes");
    EXPECT_TRUE(got.empty()) << "not from inside the platform's event";
    FileExchange::Deliver();
    // The second Deliver must find nothing left, or the callback would run twice for one file.
    FileExchange::Deliver();
    EXPECT_EQ(got, std::vector<std::string>{"bytes"});

    // An empty backend counts as none, so the Pick below registers no request and the late bytes
    // are dropped.
    FileExchange::SetBackend({});
    EXPECT_FALSE(FileExchange::Available());
    FileExchange::Pick([&](const std::string& bytes) { got.push_back(bytes); });
    FileExchange::Picked("late");
    FileExchange::Deliver();
    EXPECT_EQ(got.size(), 1u) << "without a backend nothing is asked for";
}

}  // namespace
}  // namespace lumo
