#pragma once
#include <array>
#include <cstdint>

namespace lumo {

// Knuth's subtractive generator in the seeded form used by the well-known .NET class, bit for bit:
// every reproducible sequence of the game (battles, levels, endless waves, chip offers, seeded
// effects) draws from an instance of this type.
class Random {
public:
    explicit Random(int32_t seed);

    int32_t Next();                          // 0 .. 2^31-2
    int32_t Next(int32_t maxValue);          // 0 .. maxValue-1; 0 when maxValue <= 0
    int32_t Next(int32_t minValue, int32_t maxValue);  // minValue .. maxValue-1; minValue when empty
    double NextDouble();                     // [0, 1)

private:
    int32_t InternalSample();
    double Sample();
    double SampleForLargeRange();

    std::array<int32_t, 56> seedArray{};
    int inext = 0;
    int inextp = 21;
};

}  // namespace lumo
