#pragma once

namespace lumo {

// Heap allocations made by this program so far: the benchmark binary replaces every form of
// operator new (plain, array, aligned, nothrow), so a benchmark can report how many a frame step
// makes once warmed up. The goal is none.
long long AllocationCount();

}  // namespace lumo
