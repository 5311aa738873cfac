#pragma once

namespace lumo {

// One reward entry: an item and a positive amount.
struct Reward {
    int itemId = 0;
    int amount = 0;

    bool operator==(const Reward&) const = default;
};

}  // namespace lumo
