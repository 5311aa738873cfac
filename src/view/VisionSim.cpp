/*
 * Converts a colour to linear light, multiplies it by the matrix for the chosen deficiency and
 * encodes it again, keeping alpha.
 */
#include "view/VisionSim.h"

#include "shared/Photometry.h"

namespace lumo::VisionSim {

Color Simulate(Color c, ColourVision v) {
    using M = float[3][3];
    // Rows give the output red, green and blue. Each row sums to 1 within rounding, in all three
    // matrices, so greys stay grey.
    static const M deuteranopia = {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f},
                                   {-0.011820f, 0.042940f, 0.968881f}};
    static const M protanopia = {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}};
    static const M tritanopia = {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f},
                                 {0.004733f, 0.691367f, 0.303900f}};
    const M* m = nullptr;
    switch (v) {
        case ColourVision::Deuteranopia: m = &deuteranopia; break;
        case ColourVision::Protanopia: m = &protanopia; break;
        case ColourVision::Tritanopia: m = &tritanopia; break;
        case ColourVision::Standard: return c;
    }
    // The matrices mix linear light; applied to encoded values they would shift the mid-tones.
    const float l[3] = {Photometry::Linear(c.r), Photometry::Linear(c.g), Photometry::Linear(c.b)};
    float out[3];
    for (int i = 0; i < 3; i++) out[i] = Photometry::Encoded((*m)[i][0] * l[0] + (*m)[i][1] * l[1] + (*m)[i][2] * l[2]);
    return {out[0], out[1], out[2], c.a};
}

}  // namespace lumo::VisionSim
