/*
 * Produces a repeatable stream of numbers from a seed. The constructor fills and mixes slots 1 to
 * 55 of seedArray; InternalSample subtracts two slots that circle the table, stores the result
 * back and returns it, and the other methods scale it. Each draw changes that state, so adding or
 * dropping one call shifts later results.
 */
#include "shared/Random.h"

#include <limits>

namespace lumo {

namespace {

constexpr int32_t MBig = std::numeric_limits<int32_t>::max();
constexpr int32_t MSeed = 161803398;

// The reference arithmetic wraps on overflow (seeds above MSeed make the state negative).
int32_t WrapSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

Random::Random(int32_t seed) {
    // Negating the most negative int would overflow, so MBig is used for it; seeds 5 and -5 give
    // the same sequence.
    const int32_t subtraction = seed == std::numeric_limits<int32_t>::min() ? MBig : (seed < 0 ? -seed : seed);
    int32_t mj = WrapSub(MSeed, subtraction);
    seedArray[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; i++) {
        // 21 and 55 share no factor, so slots 1 to 54 are each filled once: 21, 42, 8 and so on.
        const int ii = (21 * i) % 55;
        seedArray[ii] = mk;
        mk = WrapSub(mj, mk);
        if (mk < 0) mk = WrapAdd(mk, MBig);
        mj = seedArray[ii];
    }
    for (int k = 1; k < 5; k++) {
        for (int i = 1; i < 56; i++) {
            seedArray[i] = WrapSub(seedArray[i], seedArray[1 + (i + 30) % 55]);
            if (seedArray[i] < 0) seedArray[i] = WrapAdd(seedArray[i], MBig);
        }
    }
}

int32_t Random::InternalSample() {
    if (++inext >= 56) inext = 1;
    if (++inextp >= 56) inextp = 1;
    int32_t retVal = WrapSub(seedArray[inext], seedArray[inextp]);
    // Staying below MBig keeps Sample below 1.
    if (retVal == MBig) retVal--;
    if (retVal < 0) retVal = WrapAdd(retVal, MBig);
    seedArray[inext] = retVal;
    return retVal;
}

double Random::Sample() { return InternalSample() * (1.0 / MBig); }

double Random::SampleForLargeRange() {
    int32_t result = InternalSample();
    const bool negative = InternalSample() % 2 == 0;
    if (negative) result = -result;
    // Shifts -(MBig-1)..MBig-1 to 0..2*MBig-2; the divisor, one larger, keeps the result below 1.
    double d = result;
    d += (MBig - 1);
    d /= 2.0 * static_cast<uint32_t>(MBig) - 1;
    return d;
}

int32_t Random::Next() { return InternalSample(); }

int32_t Random::Next(int32_t maxValue) {
    if (maxValue <= 0) return 0;
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue) {
    if (minValue >= maxValue) return minValue;
    // Taken in 64 bits, since the span from -2000000000 to 2000000000 does not fit an int.
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= MBig) return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    return static_cast<int32_t>(static_cast<int64_t>(SampleForLargeRange() * static_cast<double>(range)) + minValue);
}

double Random::NextDouble() { return Sample(); }

}  // namespace lumo
