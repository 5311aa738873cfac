/*
 * Gives each test of the saved record its own temporary data folder, reached through
 * LUMO_DATA_DIR, and stops the save and inventory state before and after it. Log lines are
 * collected in memory for the tests to search. A derived fixture that overrides SetUp must call
 * this one first.
 */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "progress/Inventory.h"
#include "progress/SaveManager.h"
#include "shared/Log.h"
#include "shared/Storage.h"

namespace lumo::test {

// A private data folder per test, captured log lines and clean static state.
class ProgressTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::vector<std::string> logs;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/lumo_progress_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        setenv("LUMO_DATA_DIR", dir.c_str(), 1);
        Storage::ResetForTests();
        SaveManager::Stop();
        Inventory::Stop();
        Log::SetCapture([this](LogLevel, const std::string& line) { logs.push_back(line); });
    }

    void TearDown() override {
        // The capture holds this fixture's address, so it must go before the fixture does.
        Log::SetCapture(nullptr);
        Storage::ResetForTests();
        SaveManager::Stop();
        Inventory::Stop();
        unsetenv("LUMO_DATA_DIR");
        std::error_code ec;
        // A test may have taken away write permission, which would keep remove_all from deleting
        // the contents.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path Main() const { return dir / SaveManager::FileName; }
    std::filesystem::path Backup() const { return dir / (std::string(SaveManager::FileName) + ".bak"); }
    std::filesystem::path Temp() const { return dir / (std::string(SaveManager::FileName) + ".tmp"); }

    // A missing file reads as an empty string.
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static void WriteFile(const std::filesystem::path& p, const std::string& text) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }

    bool Logged(const std::string& fragment) const {
        for (const auto& l : logs)
            if (l.find(fragment) != std::string::npos) return true;
        return false;
    }
    std::string AllLogs() const {
        std::string all;
        for (const auto& l : logs) all += l + "\n";
        return all;
    }
};

}  // namespace lumo::test
