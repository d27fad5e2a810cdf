// The gray pass and the method composed over a picture's rows, given a band at a time from the
// top: the whole picture as one band, or bands of a stream. Every render runs through this.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/DiffusionStream.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

class RenderRows {
public:
    static constexpr std::int32_t kWholePicture = 0;

    // For a width × height picture given in bands of at most bandRows rows, or, with bandRows
    // kWholePicture, as one band run by the method's whole-picture function with its error planes
    // from planes. In bands, a diffusion method goes through its band stream, whose rows are
    // taken here.
    RenderRows(const RenderSpec& renderSpec, std::int32_t width, std::int32_t height,
               std::int32_t bandRows, halftone::PlaneAllocator& planes = halftone::SystemPlanes());

    // kNoMethod without a method, kNoMemory when a band stream's rows could not be had (then no
    // band changes anything), kRan otherwise.
    Applied Start() const { return m_start; }
    // Whether the method diffuses error, which costs far more than a band's copies.
    bool Diffuses() const { return m_spec.method && m_spec.method->Diffuses(); }

    // Rewrites the next count rows in place (top-down, width × 3 bytes each): the gray pass when
    // asked, then the method. The bands come in order, each but the last bandRows high. Returns
    // kNoMemory when the whole-picture function had no memory (never in bands): the method left
    // the rows alone, though the gray pass has run.
    Applied Rows(std::uint8_t* work, std::int32_t count);

    // The method's own time over the bands so far, the gray pass left out.
    double MethodMilliseconds() const { return m_methodMs; }

private:
    halftone::PaletteOutput Out() const { return {m_spec.palette.get(), m_spec.device}; }

    RenderSpec m_spec;
    std::int32_t m_width;
    halftone::PlaneAllocator& m_planes;
    Applied m_start = Applied::kRan;
    std::unique_ptr<halftone::DiffusionStream> m_stream;  // for bands of a diffusion method
    bool m_lumaRows = false;  // each band turned to its luma gray before the stream takes it
    double m_methodMs = 0;
};

}  // namespace pipeline
