#pragma once
#include <array>
#include <vector>

#include "battle/Balance.h"
#include "battle/Bolt.h"
#include "battle/Bullet.h"
#include "battle/Missile.h"
#include "battle/Orb.h"
#include "battle/Pending.h"
#include "battle/Spike.h"
#include "battle/Strike.h"
#include "shared/Vec2.h"

namespace lumo {

// Every projectile and hazard a battle owns. The bullets are a fixed pool with bulletCount live
// entries at the front; the lists are reserved when the battle is built, so a running battle does
// not allocate.
struct Projectiles {
    std::array<Bullet, Balance::MaxBullets> bullets{};
    int bulletCount = 0;
    std::vector<Bolt> bolts;
    std::vector<Missile> missiles;
    std::vector<Orb> orbs;
    std::vector<Spike> spikes;  // every shard, mine, drone and charge orb
    std::vector<Pending> pending;
    std::vector<Strike> strikes;
    // Point buffers of retired bolts, handed to the next bolts.
    std::vector<std::vector<Vec2>> boltPool;
};

}  // namespace lumo
