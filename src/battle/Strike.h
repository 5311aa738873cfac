#pragma once

namespace lumo {

// One pending orbital strike.
struct Strike {
    float t = 0;
    int col = 0;
};

}  // namespace lumo
