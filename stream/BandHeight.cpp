// Band heights by the method's kind.
#include "stream/BandHeight.h"

#include <algorithm>

namespace stream {
namespace {

// Rows a band's wavefront wants at least, and the most bytes of work rows it takes for them.
constexpr std::size_t kWavefrontRows = 32;
constexpr std::size_t kMostWavefrontBytes = 4 * kBandBytes;

bool Diffuses(const pipeline::MethodInfo* method) {
    return method && method->Diffuses();
}

std::int32_t TileRows(const pipeline::MethodInfo* method) {
    return method ? method->tileRows : kBandRowMultiple;
}

}  // namespace

std::int32_t BandRowsFor(const pipeline::MethodInfo* method, std::int32_t width,
                         std::size_t bandBytes) {
    const std::size_t rowBytes = width > 0 ? 3 * static_cast<std::size_t>(width) : 1;
    std::size_t rows = 0;
    if (bandBytes == 0) bandBytes = kBandBytes;
    if (Diffuses(method)) {
        rows = bandBytes / rowBytes;
        // A band's rows run as a wavefront; enough of them to keep the threads at work, unless
        // the rows are so wide that this would take too much memory.
        if (rows < kWavefrontRows) {
            const std::size_t most = std::max<std::size_t>(1, kMostWavefrontBytes / rowBytes);
            rows = std::max(rows, std::min<std::size_t>(kWavefrontRows, most));
        }
    } else {
        const std::size_t tile = static_cast<std::size_t>(TileRows(method));
        rows = std::max<std::size_t>(bandBytes / rowBytes / tile, 1) * tile;
    }
    return rows > (1u << 30) ? std::int32_t{1} << 30 : static_cast<std::int32_t>(rows);
}

bool BandRowsSuit(const pipeline::MethodInfo* method, std::int32_t bandRows) {
    return bandRows > 0 && (Diffuses(method) || bandRows % TileRows(method) == 0);
}

}  // namespace stream
