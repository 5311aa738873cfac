/*
 * Carries one level's settings from the campaign or endless code to LevelGen::Generate, which
 * raises segments while it runs.
 */
#pragma once

#include "levels/BossDef.h"
#include "levels/Mutator.h"

namespace lumo {

// The level generator's input.
class GenSpec {
public:
    int level = 0;
    int chapter = 0;
    int seed = 0;
    int segments = 0;
    int wave = 0;
    bool big = false;
    float startHp = 0;
    float speed = 0;
    BossDef def;
    Mutator mut = Mutator::None;
};

}  // namespace lumo
