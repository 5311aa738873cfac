/*
 * Checks that a SlabList keeps each slab at a fixed address while it grows, copies slabs by value,
 * and hands out default slabs after being emptied.
 */
#include <gtest/gtest.h>

#include <vector>

#include "levels/SlabList.h"

namespace lumo {
namespace {

TEST(SlabList, SlabsNeverMoveAsTheListGrows) {
    SlabList list;
    list.emplace_back().id = 0;
    std::vector<const Slab*> where{&list[0]};
    // Fills five whole blocks and three slabs of a sixth, so growth that relocated earlier slabs
    // would break the pointers kept in where.
    for (int i = 1; i < 5 * static_cast<int>(SlabList::BlockSize) + 3; i++) {
        Slab& s = list.emplace_back();
        s.id = i;
        where.push_back(&s);
    }
    ASSERT_EQ(list.size(), where.size());
    for (size_t i = 0; i < where.size(); i++) {
        EXPECT_EQ(&list[i], where[i]) << i;
        EXPECT_EQ(list[i].id, static_cast<int>(i));
    }
    EXPECT_EQ(&list.back(), where.back());
    int n = 0;
    for (const Slab& s : list) EXPECT_EQ(s.id, n++);
    EXPECT_EQ(n, static_cast<int>(list.size()));
}

TEST(SlabList, CopiesAreDeepAndNewSlabsStartFresh) {
    SlabList a;
    a.emplace_back().alive = false;
    Slab& gate = a.emplace_back();
    gate.hp = 26;
    gate.kind = CellKind::Gate;
    SlabList b = a;
    b[1].hp = 3;
    EXPECT_EQ(a[1].hp, 26);
    EXPECT_EQ(b[1].kind, CellKind::Gate);
    EXPECT_FALSE(b.front().alive);
    EXPECT_NE(&a[1], &b[1]);

    b = SlabList{};
    EXPECT_TRUE(b.empty());
    // Reserving changes capacity only: the size stays 0 until emplace_back, which must still give
    // default values.
    b.Reserve(40);
    EXPECT_EQ(b.size(), 0u);
    const Slab& fresh = b.emplace_back();
    EXPECT_TRUE(fresh.alive);
    EXPECT_EQ(fresh.hp, 0);
}

}  // namespace
}  // namespace lumo
