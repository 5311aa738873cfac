#pragma once

namespace lumo {

// Heap allocations made by this program so far (the benchmark binary replaces operator new), so
// a benchmark can report how many a frame step makes once warmed up: the goal is none.
long long AllocationCount();

}  // namespace lumo
