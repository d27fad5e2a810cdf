#include "image/NetpbmWriter.h"

#include <cstring>
#include <string>

#include "image/PixelPacking.h"

namespace image {
namespace {

// What fits a picture that PBM or PGM cannot hold.
std::string FitsInstead(const PictureColours& colours) {
    return colours.gray ? "it has gray pixels: PGM (or PNG) fits it"
                        : "it has coloured pixels: PPM (or PNG) fits it";
}

}  // namespace

EncodedFile EncodeNetpbm(const StoredRows& rows, const PictureColours& colours,
                         OutputFormat format) {
    if (rows.width <= 0 || rows.height <= 0)
        return Refuse("a Netpbm file cannot hold a picture without pixels (" +
                      std::to_string(rows.width) + " x " + std::to_string(rows.height) + ")");
    if (format == OutputFormat::kPbm && !colours.blackAndWhite)
        return Refuse("PBM holds only black and white pixels; " + FitsInstead(colours));
    if (format == OutputFormat::kPgm && !colours.gray)
        return Refuse("PGM holds only gray pixels; " + FitsInstead(colours));

    const std::size_t width = static_cast<std::size_t>(rows.width);
    const std::size_t lineBytes = format == OutputFormat::kPbm   ? (width + 7) / 8
                                  : format == OutputFormat::kPgm ? width
                                                                 : 3 * width;
    const std::string size = std::to_string(rows.width) + " " + std::to_string(rows.height);
    const std::string header = format == OutputFormat::kPbm   ? "P4\n" + size + "\n"
                               : format == OutputFormat::kPgm ? "P5\n" + size + "\n255\n"
                                                              : "P6\n" + size + "\n255\n";
    EncodedFile file;
    try {
        file.bytes.resize(header.size() + lineBytes * static_cast<std::size_t>(rows.height));
    } catch (...) {
        return Refuse("out of memory");
    }
    std::memcpy(file.bytes.data(), header.data(), header.size());
    std::uint8_t* out = file.bytes.data() + header.size();
    for (std::int64_t y = 0; y < rows.height; ++y, out += lineBytes) {
        const std::uint8_t* p = rows.Line(y);
        if (format == OutputFormat::kPbm) {
            PackBlackWhite(p, rows.width, true, out);
        } else if (format == OutputFormat::kPgm) {
            for (std::size_t x = 0; x < width; ++x, p += 3) out[x] = p[0];
        } else {
            for (std::size_t x = 0; x < width; ++x, p += 3) {
                out[3 * x] = p[2];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = p[0];
            }
        }
    }
    return file;
}

}  // namespace image
