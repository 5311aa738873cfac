/*
 * Feeds standard input to the progress parsers and prints what they make of it. Both commands read
 * to the end of input before parsing and ignore their arguments.
 */
#include "ProgressCommands.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "progress/MiniJson.h"
#include "progress/RewardParser.h"

namespace lumo {

namespace {

std::string ReadStdin() {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

}  // namespace

int RunJsonCommand(int /*argc*/, char** /*argv*/) {
    const std::string text = ReadStdin();
    try {
        const std::string out = MiniJson::Serialize(MiniJson::Parse(text));
        std::cout << "ok " << out << '\n';
        return 0;
    } catch (const FormatError& e) {
        std::cout << "error " << e.what() << '\n';
        return 1;
    }
}

int RunRewardsCommand(int /*argc*/, char** /*argv*/) {
    const std::string text = ReadStdin();
    // An empty result prints nothing and still exits 0.
    for (const Reward& r : RewardParser::ParseServer(text)) std::cout << r.itemId << ':' << r.amount << '\n';
    return 0;
}

}  // namespace lumo
