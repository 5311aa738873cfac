#pragma once

namespace lumo {

class Mesh;

// The static one-by-one quad, centred on the origin, on which the battle view draws its grid.
Mesh* UnitQuad();

}  // namespace lumo
