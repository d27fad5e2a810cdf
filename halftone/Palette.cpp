/*
 * Scans the colours one byte position at a time, for the range they cover and the widest gap
 * between neighbouring values.
 */
#include "halftone/Palette.h"

#include <algorithm>

namespace halftone {

PaletteBox BoxOf(const Palette& palette) {
    // Starts inverted so that the first colour sets both ends; an empty palette leaves it
    // inverted.
    PaletteBox box{{255, 255, 255}, {0, 0, 0}};
    for (const Rgb& colour : palette.colours)
        for (int c = 0; c < 3; ++c) {
            box.lo[c] = std::min(box.lo[c], Channel(colour, c));
            box.hi[c] = std::max(box.hi[c], Channel(colour, c));
        }
    return box;
}

std::int32_t SpreadOf(const Palette& palette) {
    std::int32_t gap = 0;
    for (int c = 0; c < 3; ++c) {
        // Marking values orders them and drops duplicates: 0, 85, 85, 255 leave gaps 85 and 170.
        bool seen[256] = {};
        for (const Rgb& colour : palette.colours) seen[Channel(colour, c)] = true;
        std::int32_t last = -1;
        for (std::int32_t v = 0; v < 256; ++v)
            if (seen[v]) {
                if (last >= 0) gap = std::max(gap, v - last);
                last = v;
            }
    }
    return std::min(gap + 1, std::int32_t{256});
}

}  // namespace halftone
