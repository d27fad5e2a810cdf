/*
 * Turns stored rows into one raw Netpbm file held in memory. The picture is first checked against
 * the format; then one buffer is sized for header and lines together, and the header and each
 * encoded line are laid into it back to back. The helpers share no state, so a caller going row by
 * row must make the refusal check itself and pass the same width and format to each of them.
 */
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

std::string NetpbmRefusal(std::int32_t width, std::int32_t height, const PictureColours& colours,
                          OutputFormat format) {
    if (width <= 0 || height <= 0)
        return "a Netpbm file cannot hold a picture without pixels (" + std::to_string(width) +
               " x " + std::to_string(height) + ")";
    // The order matters for the advice: FitsInstead proposes PGM only when every pixel is gray,
    // and PPM otherwise.
    if (format == OutputFormat::kPbm && !colours.blackAndWhite)
        return "PBM holds only black and white pixels; " + FitsInstead(colours);
    if (format == OutputFormat::kPgm && !colours.gray)
        return "PGM holds only gray pixels; " + FitsInstead(colours);
    return {};
}

std::string NetpbmHeader(std::int32_t width, std::int32_t height, OutputFormat format) {
    const std::string size = std::to_string(width) + " " + std::to_string(height);
    // A 640 x 480 PGM gets "P5\n640 480\n255\n", 15 bytes. PBM has no maxval line because its
    // samples are single bits. Exactly one newline ends the header, since the samples start at the
    // very next byte.
    return format == OutputFormat::kPbm   ? "P4\n" + size + "\n"
           : format == OutputFormat::kPgm ? "P5\n" + size + "\n255\n"
                                          : "P6\n" + size + "\n255\n";
}

std::size_t NetpbmLineBytes(std::int32_t width, OutputFormat format) {
    const auto w = static_cast<std::size_t>(width);
    // PBM rows are padded to whole bytes: width 10 takes (10 + 7) / 8 = 2 bytes, against 10 in PGM
    // and 30 in PPM.
    return format == OutputFormat::kPbm ? (w + 7) / 8 : format == OutputFormat::kPgm ? w : 3 * w;
}

void EncodeNetpbmLine(const std::uint8_t* p, std::int32_t width, OutputFormat format,
                      std::uint8_t* out) {
    const auto w = static_cast<std::size_t>(width);
    if (format == OutputFormat::kPbm) {
        PackBlackWhite(p, width, true, out);
    } else if (format == OutputFormat::kPgm) {
        // Blue stands for all three channels, which holds only because NetpbmRefusal lets nothing
        // but gray pixels through to PGM.
        for (std::size_t x = 0; x < w; ++x, p += 3) out[x] = p[0];
    } else {
        for (std::size_t x = 0; x < w; ++x, p += 3) {
            out[3 * x] = p[2];
            out[3 * x + 1] = p[1];
            out[3 * x + 2] = p[0];
        }
    }
}

EncodedFile EncodeNetpbm(const StoredRows& rows, const PictureColours& colours,
                         OutputFormat format) {
    if (std::string refusal = NetpbmRefusal(rows.width, rows.height, colours, format);
        !refusal.empty())
        return Refuse(std::move(refusal));
    const std::size_t lineBytes = NetpbmLineBytes(rows.width, format);
    const std::string header = NetpbmHeader(rows.width, rows.height, format);
    EncodedFile file;
    // A failed allocation becomes a refusal, so the caller has a single way to learn that there is
    // no file.
    try {
        file.bytes.resize(header.size() + lineBytes * static_cast<std::size_t>(rows.height));
    } catch (...) {
        return Refuse("out of memory");
    }
    std::memcpy(file.bytes.data(), header.data(), header.size());
    std::uint8_t* out = file.bytes.data() + header.size();
    for (std::int64_t y = 0; y < rows.height; ++y, out += lineBytes)
        EncodeNetpbmLine(rows.Line(y), rows.width, format, out);
    return file;
}

}  // namespace image
