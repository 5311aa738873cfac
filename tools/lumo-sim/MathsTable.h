#pragma once
#include <string>

namespace lumo {

// The results of the maths library calls the battle step makes (Sin, Cos, Atan2, Pow and the
// driver's exp), one line per input over the ranges the battle feeds them, as exact bit patterns.
// The same text on every platform is what keeps a replay the same there; a pinned copy is checked
// natively and in the browser build.
std::string MathsTable();

// `lumo-sim maths`: prints the table.
int RunMathsCommand(int argc, char** argv);

}  // namespace lumo
