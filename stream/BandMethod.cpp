// Threshold methods run on each band as they are; diffusion methods carry their error rows from
// band to band (halftone/DiffusionStream.h).
#include "stream/BandMethod.h"

#include <algorithm>
#include <chrono>

#include "pipeline/ToGray.h"

namespace stream {
namespace {

using halftone::DiffusionStream;

// The stream of a diffusion code; none for any other code. made says whether code is one.
std::unique_ptr<DiffusionStream> DiffusionOf(int code, const pipeline::LevelCounts& levels,
                                             std::int32_t width, std::int32_t height,
                                             std::int32_t band, bool& made) {
    using namespace halftone;
    made = true;
    switch (code) {
        case 30:
            return StreamFloydSteinbergMono(width, height, band);
        case 31:
            return StreamSierraMono(width, height, band);
        case 32:
            return StreamSierraLiteMono(width, height, band);
        case 200:
            return StreamFloydSteinbergRgbN(width, height, levels.fs, band);
        case 201:
            return StreamFloydSteinbergRgb3Bit(width, height, band);
        case 202:
            return StreamFloydSteinbergRgb6Bit(width, height, band);
        case 203:
            return StreamFloydSteinbergRgb9Bit(width, height, band);
        case 204:
            return StreamFloydSteinbergRgb12Bit(width, height, band);
        case 205:
            return StreamFloydSteinbergRgb15Bit(width, height, band);
        case 206:
            return StreamFloydSteinbergRgb18Bit(width, height, band);
        case 300:
            return StreamSierraRgbN(width, height, levels.sierra, band);
        default:
            made = false;
            return nullptr;
    }
}

// Rows a band's wavefront wants at least, and the most bytes of work rows it takes for them.
constexpr std::size_t kWavefrontRows = 32;
constexpr std::size_t kMostWavefrontBytes = 4 * kBandBytes;

bool IsDiffusion(int code) {
    bool made = false;
    (void)DiffusionOf(code, {}, 0, 0, 0, made);
    return made;
}

}  // namespace

std::int32_t BandRowsFor(int code, std::int32_t width, std::size_t bandBytes) {
    const std::size_t rowBytes = width > 0 ? 3 * static_cast<std::size_t>(width) : 1;
    std::size_t rows = 0;
    if (bandBytes == 0) bandBytes = kBandBytes;
    if (IsDiffusion(code)) {
        rows = bandBytes / rowBytes;
        // A band's rows run as a wavefront; enough of them to keep the threads at work, unless
        // the rows are so wide that this would take too much memory.
        if (rows < kWavefrontRows) {
            const std::size_t most = std::max<std::size_t>(1, kMostWavefrontBytes / rowBytes);
            rows = std::max(rows, std::min<std::size_t>(kWavefrontRows, most));
        }
    } else {
        rows = std::max<std::size_t>(bandBytes / rowBytes / kBandRowMultiple, 1) * kBandRowMultiple;
    }
    return rows > (1u << 30) ? std::int32_t{1} << 30 : static_cast<std::int32_t>(rows);
}

bool BandRowsSuit(int code, std::int32_t bandRows) {
    return bandRows > 0 && (IsDiffusion(code) || bandRows % kBandRowMultiple == 0);
}

BandMethod::BandMethod(const pipeline::ProcessSettings& settings, std::int32_t width,
                       std::int32_t height, std::int32_t bandRows)
    : m_settings(settings), m_width(width) {
    bool diffusion = false;
    m_diffusion = DiffusionOf(settings.code, settings.levels, width, height, bandRows, diffusion);
    if (diffusion && !m_diffusion)
        m_start = pipeline::Applied::kNoMemory;
    else if (!diffusion && pipeline::FindMethod(settings.code) == nullptr)
        m_start = pipeline::Applied::kNoMethod;
}

void BandMethod::Band(std::uint8_t* work, std::int32_t count) {
    if (m_start == pipeline::Applied::kNoMemory) return;
    if (m_settings.gray) pipeline::ToGray(work, m_width, count);
    if (m_start == pipeline::Applied::kNoMethod) return;  // the gray pass alone, as ProcessPicture
    const auto start = std::chrono::steady_clock::now();
    if (m_diffusion)
        m_diffusion->Rows(work, count);
    else
        (void)pipeline::ApplyMethod(m_settings.code, work, m_width, count, m_settings.levels);
    m_methodMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace stream
