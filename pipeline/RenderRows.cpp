// Threshold methods run on each band as they are; diffusion methods in bands carry their error
// rows from band to band in their stream.
#include "pipeline/RenderRows.h"

#include <chrono>

#include "pipeline/LumaGray.h"
#include "pipeline/ToGray.h"

namespace pipeline {

// Settles at construction how a picture's rows will be rendered, then applies that choice to every
// band Rows is given. Bands of a diffusion method go through a stream built here; anything else
// goes to ApplyMethod. A setup that cannot run is kept in m_start, which Rows checks before it
// touches the method. Because the stream carries state between calls, the bands must come in order
// from the top.
RenderRows::RenderRows(const RenderSpec& renderSpec, std::int32_t width, std::int32_t height,
                       std::int32_t bandRows, halftone::PlaneAllocator& planes)
    : m_spec(renderSpec), m_width(width), m_planes(planes) {
    if (!renderSpec.method) {
        m_start = Applied::kNoMethod;
    } else if (renderSpec.method->NeedsPalette()) {
        if (!renderSpec.palette || renderSpec.palette->colours.empty())
            m_start = Applied::kNoMethod;
        else if (renderSpec.method->paletteStream && bandRows != kWholePicture) {
            // Out() passes a raw palette pointer; m_spec shares ownership of that palette and,
            // declared before m_stream, outlives the stream.
            m_stream = PaletteStream(*renderSpec.method, width, height, Out(), renderSpec.options,
                                     bandRows);
            if (!m_stream) m_start = Applied::kNoMemory;
        }
    } else if (renderSpec.method->bandStream && bandRows != kWholePicture) {
        const halftone::MethodOptions taken = OptionsTaken(*renderSpec.method, renderSpec.options);
        m_stream =
            renderSpec.method->bandStream(width, height, renderSpec.levelCount, taken, bandRows);
        if (!m_stream) m_start = Applied::kNoMemory;
        m_lumaRows = LumaFirst(taken);
    }
}

Applied RenderRows::Rows(std::uint8_t* work, std::int32_t count) {
    // Tested before the gray pass so that the band stays untouched, whereas kNoMethod is tested
    // after it: a render without a method may still want gray.
    if (m_start == Applied::kNoMemory) return m_start;
    if (m_spec.gray) ToGray(work, m_width, count);
    if (m_start == Applied::kNoMethod) return m_start;
    const auto start = std::chrono::steady_clock::now();
    Applied applied = Applied::kRan;
    if (m_stream) {
        // Inside the timed span, so the luma conversion counts towards the method's time.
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
