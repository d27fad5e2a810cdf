// Which picture a result's figures compare it with. A result that holds only grays is set
// against the gray picture its method saw (pipeline/ToGray.h, the rule the black-and-white
// methods apply themselves), so that its figures measure the halftone and not the colour it
// never had; any other result is set against the picture its method was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "quality/Figures.h"

namespace parallel {
class ThreadPool;
}

namespace quality {

// "original" or "gray": the word the TSV, the JSON, the sheet and the report use.
std::string_view ReferenceName(Reference reference);

// Every pixel of the work image has equal blue, green and red.
bool HoldsOnlyGrays(const std::uint8_t* work, std::int32_t width, std::int32_t height);

// The figures of result against its reference, given being the picture its method was given.
// The gray reference is a copy made here (std::bad_alloc when there is no memory for it), or
// given itself when that is gray already. reference is kGray either way for a gray result.
[[nodiscard]] Figures MeasureAgainstReference(const std::uint8_t* given, const std::uint8_t* result,
                                              std::int32_t width, std::int32_t height,
                                              parallel::ThreadPool* pool);

// MeasureAgainstReference band by band: the same figures from rows given in order. A result
// known to be gray (grayResult: its method writes only grays) is measured against the gray
// reference alone; any other against the original, and against the gray reference too only
// while it has shown no colour.
class ReferenceMeter {
public:
    // chunkBytes and countColours as for FiguresMeter: many meters at once take less each.
    ReferenceMeter(std::int32_t width, std::int32_t height, bool grayResult,
                   std::size_t chunkBytes = 4u << 20, bool countColours = true);

    // The next count rows of both (width × 3 bytes each); std::bad_alloc when there is no memory.
    void Add(const std::uint8_t* given, const std::uint8_t* result, std::int32_t count);
    // Once every row has been added.
    [[nodiscard]] Figures Result() const;

private:
    std::int32_t m_width;
    bool m_givenGray = true, m_resultGray = true;
    std::optional<FiguresMeter> m_original;  // none for a result known to be gray
    std::optional<FiguresMeter> m_gray;      // dropped once the result shows a colour
    std::vector<std::uint8_t> m_grayRows;
};

}  // namespace quality
