// Offsets are checked against the block's size in 64 bits, so that no claim can reach past it.
#include "image/ExifOrientation.h"

#include <algorithm>
#include <array>

namespace image {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;

class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian)
        : m_bytes(bytes), m_bigEndian(bigEndian) {}

    // The first test has to pass before size() - at is taken, or the unsigned subtraction would
    // wrap to a huge number. With 26 bytes, at 22 and count 12 compare 12 with 4 and are refused.
    bool Has(std::uint64_t at, std::uint64_t count) const {
        return at <= m_bytes.size() && count <= m_bytes.size() - at;
    }
    // Need Has(at, 2) and Has(at, 4).
    std::uint16_t U16(std::uint64_t at) const {
        const std::uint8_t* p = m_bytes.data() + at;
        return static_cast<std::uint16_t>(m_bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
    }
    // Both halves come from U16 already in the block's byte order, so only their own order is left
    // to choose: little-endian 08 00 00 00 gives high 8 and low 0, joined as 8.
    std::uint32_t U32(std::uint64_t at) const {
        const std::uint32_t high = U16(at), low = U16(at + 2);
        return m_bigEndian ? (high << 16) | low : (low << 16) | high;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    bool m_bigEndian;
};

}  // namespace

int TiffOrientation(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8) return kStoredOrientation;
    bool bigEndian;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] == 'I' && tiff[1] == 'I')
        bigEndian = false;
    else
        return kStoredOrientation;
    const TiffBytes bytes(tiff, bigEndian);
    if (bytes.U16(2) != 42) return kStoredOrientation;
    const std::uint64_t directory = bytes.U32(4);
    if (!bytes.Has(directory, 2)) return kStoredOrientation;
    const std::uint64_t entries = bytes.U16(directory);
    for (std::uint64_t i = 0; i < entries; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8, entry 0 is at 10
        // and entry 1 at 22.
        const std::uint64_t entry = directory + 2 + 12 * i;
        if (!bytes.Has(entry, 12)) return kStoredOrientation;
        if (bytes.U16(entry) != kOrientationTag) continue;
        // One SHORT, held in the entry's value field itself.
        if (bytes.U16(entry + 2) != kShortType || bytes.U32(entry + 4) != 1)
            return kStoredOrientation;
        // A SHORT fills the first two of the field's four bytes in either byte order, so a
        // big-endian U32 here would give the value shifted up by 16 bits.
        const int value = bytes.U16(entry + 8);
        return value >= 1 && value <= 8 ? value : kStoredOrientation;
    }
    return kStoredOrientation;
}

int JpegApp1Orientation(std::span<const std::uint8_t> app1) {
    static constexpr std::array<std::uint8_t, 6> kExif = {'E', 'x', 'i', 'f', 0, 0};
    if (app1.size() < kExif.size() || !std::equal(kExif.begin(), kExif.end(), app1.begin()))
        return kStoredOrientation;
    // Offsets in the block count from its byte-order mark, so the prefix has to be cut off first.
    return TiffOrientation(app1.subspan(kExif.size()));
}

}  // namespace image
