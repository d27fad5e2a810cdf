// The error-conserving diffusion methods as a plain loop driven by a filter's taps: every pixel's
// targets tested at every pixel, its shares worked out by sorting its remainders, each added to a
// plane entry that covers the picture. The tuned methods must give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "halftone/DiffusionFilters.h"

namespace reference {

// One pixel's shares of error among the taps whose targets exist (present[t]), in tap order;
// 0 for the others.
std::vector<std::int32_t> ConservingShares(const halftone::FilterTaps& filter,
                                           const std::vector<bool>& present, std::int32_t error);

struct ConservingTrace {
    std::vector<std::int32_t> entries;  // the plane entry each pixel had when the scan reached it
    std::vector<std::int32_t> errors;   // the error each pixel shared out, after the strength
};

// Black and white (levelCount 0) or each channel to levelCount levels, at strength percent; the
// trace, if asked, of the gray plane or of byte channel's plane, in scan order's places. With
// serpentine the odd rows run right to left, every tap's dx mirrored, its tap order kept.
void Conserving(const halftone::FilterTaps& filter, std::int32_t levelCount, std::int32_t strength,
                std::uint8_t* work, std::int32_t width, std::int32_t height,
                ConservingTrace* trace = nullptr, int channel = 0, bool serpentine = false);

}  // namespace reference
