/*
 * Holds two constant tables of function pointers, one for the formats read and one for those
 * written, and the lookups over them. A reader passes a file's first bytes to ReadFormatOf, which
 * tries the signatures in table order, and then works through the pointers of the row it gets
 * back. A writer picks its row by OutputFormat and calls encode, where small adapters bring
 * encoders with different parameters to one signature. The tables have static lifetime, so the
 * spans, pointers and references handed out stay valid.
 */
#include "image/Formats.h"

#include <string>

#include "image/BmpWriter.h"
#include "image/ColourSurvey.h"
#include "image/DecodedPicture.h"
#include "image/JpegReader.h"
#include "image/NetpbmReader.h"
#include "image/NetpbmWriter.h"
#include "image/PngReader.h"
#include "image/PngWriter.h"
#include "image/StoredRows.h"

namespace image {
namespace {

using namespace std::string_view_literals;

// '#' counts too, since a comment may follow the magic number directly, as in "P5#".
bool IsNetpbmSeparator(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '#';
}

// Gives each row reader's constructor the one function type that openRows can point to. A reader
// that cannot start still comes back as an object: JpegRows calls Refuse in its constructor.
template <typename Rows>
std::unique_ptr<RowReader> OpenRows(platform::File& file) {
    return std::make_unique<Rows>(file);
}

// The pool is unnamed because this encoder does not use it; the parameter is there to match
// WriteFormat::encode.
EncodedFile EncodeBmpFile(const CMyDIB& picture, parallel::ThreadPool*) {
    auto bytes = EncodeBmp24(picture);
    if (!bytes) return Refuse(kTooLargeForBmp);
    return {std::move(*bytes), {}};
}

EncodedFile EncodePngFile(const CMyDIB& picture, parallel::ThreadPool* pool) {
    const StoredRows rows = RowsOf(picture);
    return EncodePng(rows, SurveyColours(rows, pool), pool);
}

// The format is a template argument, not a parameter, so that each instance is a plain function of
// encode's type.
template <OutputFormat kFormat>
EncodedFile EncodeNetpbmFile(const CMyDIB& picture, parallel::ThreadPool* pool) {
    const StoredRows rows = RowsOf(picture);
    return EncodeNetpbm(rows, SurveyColours(rows, pool), kFormat);
}

// These arrays are named objects because the table rows keep only spans over them.
constexpr std::string_view kBmpExtensions[] = {"bmp", "dib"};
constexpr std::string_view kBmpTypes[] = {"image/bmp", "image/x-bmp", "image/x-ms-bmp"};
constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kPngTypes[] = {"image/png"};
constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg", "jpe"};
constexpr std::string_view kJpegTypes[] = {"image/jpeg"};
constexpr std::string_view kNetpbmExtensions[] = {"pbm", "pgm", "ppm", "pnm"};
constexpr std::string_view kNetpbmTypes[] = {"image/x-portable-bitmap", "image/x-portable-graymap",
                                             "image/x-portable-pixmap", "image/x-portable-anymap"};

// A null decode is what makes CMyDIB::Read take its own BMP path, so a new row must supply one.
// The signature lambdas capture nothing, which lets them convert to function pointers.
const ReadFormat kReadFormats[] = {
    {PictureFormat::kBmp, "BMP",
     [](std::span<const std::uint8_t> b) { return HasBytesAt(b, "BM"sv); }, nullptr, nullptr,
     BmpHeaderFacts, kBmpExtensions, kBmpTypes},
    {PictureFormat::kPng, "PNG",
     [](std::span<const std::uint8_t> b) { return HasBytesAt(b, "\x89PNG"sv); }, ReadPng,
     OpenRows<PngRows>, PngHeaderFacts, kPngExtensions, kPngTypes},
    {PictureFormat::kJpeg, "JPEG",
     [](std::span<const std::uint8_t> b) { return HasBytesAt(b, "\xFF\xD8\xFF"sv); }, ReadJpeg,
     OpenRows<JpegRows>, JpegHeaderFacts, kJpegExtensions, kJpegTypes},
    // P1 to P6 and a separator: P7 (PAM) is another format.
    {PictureFormat::kNetpbm, "Netpbm",
     [](std::span<const std::uint8_t> b) {
         // The length is tested first, as b[2] is read last. "P5\n" passes; "P52" fails at its
         // third byte.
         return b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
                IsNetpbmSeparator(b[2]);
     },
     ReadNetpbm, OpenRows<NetpbmRows>, NetpbmHeaderFacts, kNetpbmExtensions, kNetpbmTypes},
};

const WriteFormat kWriteFormats[] = {
    {OutputFormat::kBmp, "bmp", "image/bmp", EncodeBmpFile},
    {OutputFormat::kPng, "png", "image/png", EncodePngFile},
    {OutputFormat::kPbm, "pbm", "image/x-portable-bitmap", EncodeNetpbmFile<OutputFormat::kPbm>},
    {OutputFormat::kPgm, "pgm", "image/x-portable-graymap", EncodeNetpbmFile<OutputFormat::kPgm>},
    {OutputFormat::kPpm, "ppm", "image/x-portable-pixmap", EncodeNetpbmFile<OutputFormat::kPpm>},
};

}  // namespace

std::span<const ReadFormat> ReadFormats() {
    return kReadFormats;
}

std::span<const WriteFormat> WriteFormats() {
    return kWriteFormats;
}

const ReadFormat* ReadFormatOf(std::span<const std::uint8_t> start) {
    for (const ReadFormat& format : kReadFormats)
        if (format.signature(start)) return &format;
    return nullptr;
}

const WriteFormat& WriteFormatOf(OutputFormat format) {
    for (const WriteFormat& row : kWriteFormats)
        if (row.format == format) return row;
    return kWriteFormats[0];  // unreachable: every OutputFormat has its row (a test holds it)
}

std::string ReadableFormatNames() {
    std::string names;
    const std::span<const ReadFormat> formats = ReadFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        // With four formats, i = 1 and 2 add a comma and i = 3, the last, adds " or ".
        if (i > 0) names += i + 1 == formats.size() ? " or " : ", ";
        names += formats[i].name;
    }
    return names;
}

}  // namespace image
