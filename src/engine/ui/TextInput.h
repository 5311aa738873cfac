#pragma once
#include <string>
#include <string_view>

namespace lumo {

// Text typed this frame, as the host's text input delivers it: committed UTF-8 text (typing and
// pastes) and the input method's current composition (shown, not yet committed). The host feeds
// it and clears it at the start of each frame, and starts the platform's text input (and the
// on-screen keyboard) while Wanted() is true. Tests start clean with ResetForTests().
namespace TextInput {

std::string_view Typed();
std::string_view Composition();
bool Wanted();
void SetWanted(bool on);

void BeginFrame();
void FeedText(std::string_view utf8);
void FeedComposition(std::string_view utf8);
void ResetForTests();

}  // namespace TextInput
}  // namespace lumo
