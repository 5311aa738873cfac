#pragma once
#include <cstdint>
#include <string>

namespace lumo {

// One change of a count, as announced by Inventory::Changed.
struct ItemChange {
    int itemId = 0;
    int oldValue = 0;
    int newValue = 0;
    std::string source;  // the caller's reason, also the save reason

    // In 64 bits: a count can go from 0 to the largest int and back.
    int64_t Delta() const { return static_cast<int64_t>(newValue) - oldValue; }
};

}  // namespace lumo
