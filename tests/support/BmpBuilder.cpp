// BMP files for tests.
#include "tests/support/BmpBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "image/BmpFormat.h"

namespace testing_support {

// Works in one growing buffer: fixed header fields, colour table, any gap up to the rows, then
// each row pushed at the end. The data offset and file size are patched in once known.
std::vector<std::uint8_t> BuildBmp(const BmpLayout& layout, const WorkImage& work) {
    const std::uint64_t stride = image::StrideOf(layout.bitCount, layout.width);
    // Widened to 64 bits before the sign flip, since the lowest 32-bit height has no positive
    // 32-bit counterpart.
    const std::uint64_t height =
        layout.height < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(layout.height))
                          : static_cast<std::uint64_t>(layout.height);
    // At least 54 bytes, so the field writes below stay inside the buffer even for a short header,
    // which is cut back afterwards.
    std::vector<std::uint8_t> out(14 + std::max<std::uint32_t>(layout.infoSize, 40));
    std::uint8_t* p = out.data();
    image::WriteLe16(p, layout.signature);
    image::WriteLe32(p + 14, layout.infoSize);
    if (layout.infoSize == 12) {
        image::WriteLe16(p + 18, static_cast<std::uint16_t>(layout.width));
        image::WriteLe16(p + 20, static_cast<std::uint16_t>(layout.height));
        image::WriteLe16(p + 22, 1);
        image::WriteLe16(p + 24, layout.bitCount);
    } else {
        image::WriteLe32(p + 18, static_cast<std::uint32_t>(layout.width));
        image::WriteLe32(p + 22, static_cast<std::uint32_t>(layout.height));
        image::WriteLe16(p + 26, 1);
        image::WriteLe16(p + 28, layout.bitCount);
        image::WriteLe32(p + 30, layout.compression);
    }
    // An infoSize of 12 leaves 26 bytes here; the colour table then follows directly.
    if (layout.infoSize < 40) out.resize(14 + layout.infoSize);
    out.resize(out.size() + 4 * layout.colourEntries);
    for (std::size_t i = 54; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);

    const std::size_t headers = out.size();
    const std::uint32_t offBits = layout.offBits < 0 ? static_cast<std::uint32_t>(headers)
                                                     : static_cast<std::uint32_t>(layout.offBits);
    image::WriteLe32(out.data() + 10, offBits);

    // A larger offset leaves a gap of 0x5A bytes, a smaller one drops the tail of the headers.
    // Either way the size now equals offBits, so the first byte pushed lands where the header
    // points.
    if (offBits > out.size()) out.resize(offBits, 0x5A);
    out.resize(offBits);
    const std::size_t rowBytes = static_cast<std::size_t>(layout.width) * 3;
    for (std::uint64_t s = 0; s < height; ++s) {
        for (std::uint64_t i = 0; i < stride; ++i) {
            std::uint8_t byte = layout.fill;
            if (i < rowBytes && layout.bitCount == 24) {
                if (!work.bytes.empty()) {
                    // Row s counts from the bottom: with height 3, s = 0 takes work row 2. The
                    // picture must therefore hold height * rowBytes bytes.
                    byte = work.bytes[(height - 1 - s) * rowBytes + i];
                } else {
                    byte = static_cast<std::uint8_t>(s * 31 + i * 3 + 1);
                }
            } else if (layout.bitCount != 24) {
                // At other depths the pattern covers the whole stride, so work and fill go unused.
                byte = static_cast<std::uint8_t>(i + s);
            }
            out.push_back(byte);
        }
    }
    p = out.data();  // the vector has grown
    image::WriteLe32(p + 2, static_cast<std::uint32_t>(out.size()));
    return out;
}

std::vector<std::uint8_t> BuildBmp(const WorkImage& work) {
    BmpLayout layout;
    layout.width = work.width;
    layout.height = work.height;
    return BuildBmp(layout, work);
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so this one check covers opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace testing_support
