/*
 * Answers questions about ids by searching the small fixed Table, and converts the consecutive
 * consumable ids to zero-based slots and back, so 101 is slot 1.
 */
#include "progress/ItemIds.h"

namespace lumo::ItemIds {

const Entry* Find(int id) {
    for (const Entry& e : Table)
        if (e.id == id) return &e;
    return nullptr;
}

bool IsKnown(int id) { return Find(id) != nullptr; }

std::string DisplayName(int id) {
    const Entry* e = Find(id);
    return e ? std::string(e->name) : "Item " + std::to_string(id);
}

int ItemSlot(int id) { return id >= Emp && id <= Orbital ? id - Emp : -1; }

int FromSlot(int slot) { return slot + Emp; }

}  // namespace lumo::ItemIds
