// Threshold methods run on each band as they are; diffusion methods in bands carry their error
// rows from band to band in their stream.
#include "pipeline/RenderRows.h"

#include <chrono>

#include "pipeline/LumaGray.h"
#include "pipeline/ToGray.h"

namespace pipeline {

RenderRows::RenderRows(const RenderSpec& spec, std::int32_t width, std::int32_t height,
                       std::int32_t bandRows, halftone::PlaneAllocator& planes)
    : m_spec(spec), m_width(width), m_planes(planes) {
    if (!spec.method) {
        m_start = Applied::kNoMethod;
    } else if (spec.method->NeedsPalette()) {
        if (!spec.palette || spec.palette->colours.empty())
            m_start = Applied::kNoMethod;
        else if (spec.method->paletteStream && bandRows != kWholePicture) {
            m_stream = spec.method->paletteStream(width, height, Out(), bandRows);
            if (!m_stream) m_start = Applied::kNoMemory;
        }
    } else if (spec.method->bandStream && bandRows != kWholePicture) {
        const halftone::MethodOptions taken = OptionsTaken(*spec.method, spec.options);
        m_stream = spec.method->bandStream(width, height, spec.levelCount, taken, bandRows);
        if (!m_stream) m_start = Applied::kNoMemory;
        m_lumaRows = LumaFirst(taken);
    }
}

Applied RenderRows::Rows(std::uint8_t* work, std::int32_t count) {
    if (m_start == Applied::kNoMemory) return m_start;
    if (m_spec.gray) ToGray(work, m_width, count);
    if (m_start == Applied::kNoMethod) return m_start;
    const auto start = std::chrono::steady_clock::now();
    Applied applied = Applied::kRan;
    if (m_stream) {
        if (m_lumaRows) ToLumaGray(work, m_width, count);
        m_stream->Rows(work, count);
    } else
        applied = ApplyMethod(*m_spec.method, m_spec.levelCount, Out(), work, m_width, count,
                              m_planes, m_spec.options);
    m_methodMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return applied;
}

}  // namespace pipeline
