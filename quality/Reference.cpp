// The gray reference comes from the gray pass itself, so it is the methods' own gray to the byte.
#include "quality/Reference.h"

#include <cstddef>
#include <vector>

#include "pipeline/ToGray.h"

namespace quality {

std::string_view ReferenceName(Reference reference) {
    return reference == Reference::kGray ? "gray" : "original";
}

bool HoldsOnlyGrays(const std::uint8_t* work, std::int32_t width, std::int32_t height) {
    // An empty picture counts as gray, and returning here keeps a negative size from wrapping to a
    // huge count in the casts below.
    if (width <= 0 || height <= 0) return true;
    // Widened before multiplying: 30000 × 30000 × 3 is 2.7 billion, more than a 32-bit int holds.
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    for (std::size_t i = 0; i < bytes; i += 3)
        if (work[i] != work[i + 1] || work[i] != work[i + 2]) return false;
    return true;
}

Figures MeasureAgainstReference(const std::uint8_t* given, const std::uint8_t* result,
                                std::int32_t width, std::int32_t height,
                                parallel::ThreadPool* pool) {
    // A single pixel such as (10, 10, 11) is enough to choose the original, and reference then
    // keeps its default kOriginal.
    if (!HoldsOnlyGrays(result, width, height))
        return MeasureFigures(given, result, width, height, pool);
    Figures figures;
    if (HoldsOnlyGrays(given, width, height)) {
        figures = MeasureFigures(given, result, width, height, pool);
    } else {
        // ToGray works in place and given is const, so it gets a copy.
        std::vector<std::uint8_t> gray(
            given, given + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        pipeline::ToGray(gray.data(), width, height);
        figures = MeasureFigures(gray.data(), result, width, height, pool);
    }
    figures.reference = Reference::kGray;
    return figures;
}

ReferenceMeter::ReferenceMeter(std::int32_t width, std::int32_t height, bool grayResult,
                               std::size_t chunkBytes, bool countColours)
    : m_width(width) {
    // Whether m_original exists also records that the result's grayness is still open: Add looks
    // for colour only when it does.
    if (!grayResult) m_original.emplace(width, height, chunkBytes, countColours);
    m_gray.emplace(width, height, chunkBytes, countColours);
}

void ReferenceMeter::Add(const std::uint8_t* given, const std::uint8_t* result,
                         std::int32_t count) {
    // Fed before any early return, so this meter has every row when a colour first shows in a late
    // band.
    if (m_original) m_original->Add(given, result, count);
    if (!m_resultGray) return;
    // A result known to be gray stays measured against the gray reference whatever it holds.
    if (m_original && !HoldsOnlyGrays(result, m_width, count)) {
        // Final for the whole picture: later bands return early above, even if they are gray.
        m_resultGray = false;
        m_gray.reset();
        m_grayRows = {};
        return;
    }
    m_givenGray = m_givenGray && HoldsOnlyGrays(given, m_width, count);
    m_grayRows.assign(given, given + static_cast<std::size_t>(m_width) * count * 3);
    pipeline::ToGray(m_grayRows.data(), m_width, count);
    m_gray->Add(m_grayRows.data(), result, count);
}

Figures ReferenceMeter::Result() const {
    // m_resultGray turns false only where m_original exists, so the dereference holds.
    if (!m_resultGray) return m_original->Result();
    // A gray picture is its own gray reference.
    Figures figures = m_gray->Result();
    figures.reference = Reference::kGray;
    return figures;
}

}  // namespace quality
