// One display's processing (the gray pass when asked, then the code's method) run over a picture
// a band of rows at a time, top to bottom, giving the bytes ProcessPicture gives for the whole.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/DiffusionStream.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"

namespace stream {

// The threshold methods tile the rows by their matrix (2, 3, 4, 8 or 16 rows) counted from the
// top of what they are given; a band that begins on a multiple of 48 starts every tile where the
// whole picture does. Diffusion bands may have any height.
inline constexpr std::int32_t kBandRowMultiple = 48;

// A band's work rows by default take about kBandBytes; the band loop holds four bands' work rows
// and as many stored rows (see RunBands), the diffusion methods their error rows beside. At 4096
// pixels a row, diffusion bands of 170 to 256 rows ran 15 to 25% faster than bands of 68 (a band
// starts its wavefront anew, which leaves threads idle at its first and last rows), and larger
// bands no faster; 2 MiB rather than 3 keeps an interlaced PNG, which holds half its lines, within
// 3.2 bytes a pixel.
inline constexpr std::size_t kBandBytes = 2u << 20;

// The rows of a band of about bandBytes (0: kBandBytes) of work rows for code's method on a
// picture width wide: a multiple of kBandRowMultiple for the threshold methods, at least one row
// for the others.
std::int32_t BandRowsFor(int code, std::int32_t width, std::size_t bandBytes = 0);

// Whether bandRows suits code's method (see kBandRowMultiple).
bool BandRowsSuit(int code, std::int32_t bandRows);

class BandMethod {
public:
    // For a width × height picture in bands of at most bandRows rows. Start says kNoMethod for an
    // unknown code, kNoMemory when a diffusion method's rows cannot be had, kRan otherwise.
    BandMethod(const pipeline::ProcessSettings& settings, std::int32_t width, std::int32_t height,
               std::int32_t bandRows);
    pipeline::Applied Start() const { return m_start; }
    // Whether the method is one of error diffusion, which costs far more than a band's copies.
    bool Diffuses() const { return m_diffusion != nullptr; }

    // Rewrites the next count rows in place (with no method, the gray pass alone): top-down, width
    // × 3 bytes each, one after the other. The bands come in order, each but the last of the height
    // BandRowsSuit asks for.
    void Band(std::uint8_t* work, std::int32_t count);

    // The time the method itself has taken over the bands so far, the gray pass left out.
    double MethodMilliseconds() const { return m_methodMs; }

private:
    pipeline::ProcessSettings m_settings;
    std::int32_t m_width;
    pipeline::Applied m_start = pipeline::Applied::kRan;
    std::unique_ptr<halftone::DiffusionStream> m_diffusion;  // null for the threshold methods
    double m_methodMs = 0;
};

}  // namespace stream
