// How many rows a band of a render takes: enough to keep a diffusion wavefront busy, a whole
// number of threshold tiles, and within a few MiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pipeline/MethodCodes.h"

namespace stream {

// The threshold methods tile the rows by their matrix or mask counted from the top of what they
// are given; a band that begins on a multiple of the method's tile rows (48 for the matrices, 64
// for the blue-noise mask) starts every tile where the whole picture does. This is the multiple
// for the gray pass alone. Diffusion bands may have any height.
inline constexpr std::int32_t kBandRowMultiple = pipeline::kMatrixTileRows;

// A band's work rows by default take about kBandBytes; the band loop holds four bands' work rows
// and as many stored rows (see RunBands), the diffusion methods their error rows beside. At 4096
// pixels a row, diffusion bands of 170 to 256 rows ran 15 to 25% faster than bands of 68 (a band
// starts its wavefront anew, which leaves threads idle at its first and last rows), and larger
// bands no faster; 2 MiB rather than 3 keeps an interlaced PNG, which holds half its lines, within
// 3.2 bytes a pixel.
inline constexpr std::size_t kBandBytes = 2u << 20;

// The rows of a band of about bandBytes (0: kBandBytes) of work rows for method (none: the gray
// pass alone) on a picture width wide: a multiple of the method's tile rows (kBandRowMultiple
// without a method) but for the diffusion methods, which take at least one row.
std::int32_t BandRowsFor(const pipeline::MethodInfo* method, std::int32_t width,
                         std::size_t bandBytes = 0);

// Whether bandRows suits method (see kBandRowMultiple).
bool BandRowsSuit(const pipeline::MethodInfo* method, std::int32_t bandRows);

}  // namespace stream
