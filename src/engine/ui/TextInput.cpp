/*
 * Holds typed text and composition in one static between the host that feeds them and the field
 * that reads them. Typed and Composition return views, valid only until the string behind them
 * changes.
 */
#include "engine/ui/TextInput.h"

namespace lumo::TextInput {
namespace {

struct State {
    std::string typed;
    std::string composition;
    bool wanted = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

std::string_view Typed() { return S().typed; }
std::string_view Composition() { return S().composition; }
bool Wanted() { return S().wanted; }
void SetWanted(bool on) { S().wanted = on; }
void BeginFrame() { S().typed.clear(); }
void FeedText(std::string_view t) {
    // Several feeds in a frame append in order, and a commit ends the composition.
    S().typed.append(t);
    S().composition.clear();
}
void FeedComposition(std::string_view t) { S().composition.assign(t); }
void ResetForTests() { S() = State{}; }

}  // namespace lumo::TextInput
