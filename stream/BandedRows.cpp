#include "stream/BandedRows.h"

#include <cstring>
#include <memory>
#include <new>

namespace stream {
namespace {

// The stored rows of a loaded picture, where they already are.
class PictureBands final : public StoredBands {
public:
    PictureBands(std::uint8_t* bits, std::int32_t height, std::size_t stride)
        : m_bits(bits), m_height(height), m_stride(stride) {}

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count) override {
        return m_bits + m_stride * static_cast<std::size_t>(m_height - top - count);
    }
    bool Store(std::int32_t, std::int32_t) override { return true; }

private:
    std::uint8_t* m_bits;
    std::int32_t m_height;
    std::size_t m_stride;
};

}  // namespace

BandsOutcome RunBands(StoredBands& rows, BandMethod& method, std::int32_t width,
                      std::int32_t height, std::size_t stride, std::int32_t bandRows) {
    if (method.Start() == pipeline::Applied::kNoMemory) return BandsOutcome::kNoMemory;
    if (width <= 0 || height <= 0) return BandsOutcome::kDone;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    const std::int32_t band = bandRows < height ? bandRows : height;
    std::unique_ptr<std::uint8_t[]> work(
        new (std::nothrow) std::uint8_t[rowBytes * static_cast<std::size_t>(band)]);
    if (!work) return BandsOutcome::kNoMemory;
    for (std::int32_t top = 0; top < height; top += band) {
        const std::int32_t count = height - top < band ? height - top : band;
        std::uint8_t* stored = rows.Fetch(top, count);
        if (stored == nullptr) return BandsOutcome::kFailed;
        const auto n = static_cast<std::size_t>(count);
        for (std::size_t r = 0; r < n; ++r)
            std::memcpy(work.get() + rowBytes * r, stored + stride * (n - 1 - r), rowBytes);
        method.Band(work.get(), count);
        for (std::size_t r = 0; r < n; ++r)
            std::memcpy(stored + stride * (n - 1 - r), work.get() + rowBytes * r, rowBytes);
        if (!rows.Store(top, count)) return BandsOutcome::kFailed;
    }
    return BandsOutcome::kDone;
}

pipeline::Applied ProcessInBands(image::CMyDIB& picture, const pipeline::ProcessSettings& settings,
                                 std::int32_t bandRows, double* methodMs) {
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    const std::int32_t band = bandRows > 0 ? bandRows : BandRowsFor(settings.code, width);
    BandMethod method(settings, width, height, band);
    if (method.Start() == pipeline::Applied::kNoMemory) return method.Start();
    // A picture 0 pixels wide may still claim two billion empty rows; there is nothing to do.
    if (picture.GetBlockSize() == 0) return method.Start();
    PictureBands bands(picture.GetBits(), height, picture.GetStride());
    switch (RunBands(bands, method, width, height, picture.GetStride(), band)) {
        case BandsOutcome::kDone:
        case BandsOutcome::kFailed:  // cannot happen in memory
            break;
        case BandsOutcome::kNoMemory:
            return pipeline::Applied::kNoMemory;
    }
    if (methodMs) *methodMs = method.MethodMilliseconds();
    return method.Start();
}

}  // namespace stream
