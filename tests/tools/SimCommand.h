#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lumo::testing {

using Command = int (*)(int, char**);

struct Result {
    int rc = 0;
    std::string out, err;
};

// Runs one simulator command in-process, as its main would, capturing what it prints.
inline Result RunSim(Command command, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Result r;
    r.rc = command(static_cast<int>(argv.size()), argv.data());
    std::fflush(stdout);
    r.out = ::testing::internal::GetCapturedStdout();
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace lumo::testing
