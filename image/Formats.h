// Every file format Quenby reads or writes, one row each. Whatever lists formats (the readers'
// dispatch, the stream's, the header probes, the names --format takes, the dialog's filters, the
// desktop entry's MIME types) is derived from these rows, so a format is added in one place.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "image/EncodedFile.h"
#include "image/HeaderFacts.h"
#include "image/OutputFormat.h"
#include "image/PictureFormat.h"

namespace parallel {
class ThreadPool;
}
namespace platform {
class File;
}

namespace image {

class CMyDIB;
class DecodedPicture;
class RowReader;

struct ReadFormat {
    PictureFormat format;
    std::string_view name;  // for people: "PNG"
    // Whether a file starting with these bytes (up to kSignatureBytes of them) is one.
    bool (*signature)(std::span<const std::uint8_t> start);
    // The whole picture, from the file's current position. None for BMP: the picture keeps a
    // plain 24-bit BMP's rows as stored, and decodes the other layouts itself (CMyDIB::Read).
    DecodedPicture (*decode)(platform::File& file);
    // A reader of its rows one at a time, its header read. None for BMP: the stream reads a plain
    // one's rows in place.
    std::unique_ptr<RowReader> (*openRows)(platform::File& file);
    HeaderFacts (*headerFacts)(const ReadAt& read);
    std::span<const std::string_view> extensions;  // lower case, without the dot
    std::span<const std::string_view> mimeTypes;
};

struct WriteFormat {
    OutputFormat format;
    std::string_view name;  // lower case: --format's name, and the extension without its dot
    std::string_view mimeType;
    // The whole file, or why the picture does not go into the format.
    EncodedFile (*encode)(const CMyDIB& picture, parallel::ThreadPool* pool);
};

// The formats read, in the order their signatures are tried.
std::span<const ReadFormat> ReadFormats();
// The formats written, in the order their names are listed.
std::span<const WriteFormat> WriteFormats();

// The format whose signature the file starts with; null for none.
const ReadFormat* ReadFormatOf(std::span<const std::uint8_t> start);
const WriteFormat& WriteFormatOf(OutputFormat format);

// The formats read, as a sentence names them: "BMP, PNG, JPEG or Netpbm".
std::string ReadableFormatNames();

// What is written when nothing names a format.
inline constexpr OutputFormat kDefaultOutputFormat = OutputFormat::kPng;

}  // namespace image
