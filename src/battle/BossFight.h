#pragma once
#include <cstdint>
#include <vector>

#include "battle/Balance.h"
#include "levels/CellKind.h"
#include "levels/Slab.h"

namespace lumo {

// The boss's state in a battle, with its starting values. The slab pointers point into the
// battle's level (its SlabList keeps them valid when the boss adds slabs).
struct BossFight {
    Slab* core = nullptr;  // the first core
    std::vector<Slab*> cores;
    std::vector<Slab*> guards;
    bool bossHover = false;  // arrived and hovering
    float hoverY = Balance::MiniBossHoverY;
    int bossPhase = 0;
    float bossTime = 0;
    float stun = 0;
    float bossX = 0;      // exact patrol position
    int bossApplied = 0;  // whole columns the band has been shifted
    float bossShift = 0;  // bossX - bossApplied, not yet applied to the grid
    int bossDir = 1;
    int slamState = 0;  // 0 none, 1 descending, 2 returning
    bool slamming = false;
    float slamDealt = 0;
    float guardDown = 0;
    Slab* twinOpen = nullptr;
    float twinT = 0;
    bool bossBlink = false;
    float blinkT = 0;
    float rotorT = 0;
    int rotorPos = 0;
    float masonT = 0;
    float pincerT = 3;
    // Attack timers.
    float tSpike = 2.5f, tSide = 3, tTop = 4, tDrone = 3, tCharge = 6, tSlam = 9, tMine = 3.5f, tCluster = 4,
          tWave = 2.5f;
    int volley = 0;  // spike volleys fired
    // The hull snapshot, one entry per cell of the boss band: (row - bossRow) x 36 + column.
    std::vector<CellKind> shellKind;
    std::vector<float> shellHp;
    std::vector<uint8_t> shellTint;
};

}  // namespace lumo
