// Which picture a result's figures compare it with. A result that holds only grays is set
// against the gray picture its method saw (pipeline/ToGray.h, the rule the black-and-white
// methods apply themselves), so that its figures measure the halftone and not the colour it
// never had; any other result is set against the picture its method was given.
#pragma once

#include <cstdint>
#include <string_view>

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

}  // namespace quality
