// libFuzzer target for one decoder, named by QUENBY_DECODER at compile time: any bytes straight
// into it, and every byte of the rows it gives is read, so that rows left short or unwritten
// show up under the sanitizers. Where the format has a row reader (QUENBY_ROWS), the same bytes
// go through it too, and it must give the same rows, or fail where the decoder fails.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/BmpVariantReader.h"
#include "image/JpegReader.h"
#include "image/NetpbmReader.h"
#include "image/PngReader.h"
#include "platform/MemoryFile.h"

namespace {

#ifdef QUENBY_ROWS
// Whether the row reader agrees with the decoded picture (or its failure) row for row. Out of
// memory is left out: the two ask for different blocks.
bool RowsAgree(std::span<const std::uint8_t> bytes, image::DecodedPicture& picture) {
    platform::MemoryFile file(bytes);
    image::QUENBY_ROWS rows(file);
    const bool failed = picture.Failed();
    const auto sameFailure = [&](const image::LoadError& error) {
        return error.kind == image::LoadFailure::kOutOfMemory ||
               (failed && error.kind == picture.Error().kind &&
                error.message == picture.Error().message);
    };
    if (!rows.Ok()) return sameFailure(rows.Error());
    if (failed && picture.Error().kind == image::LoadFailure::kOutOfMemory) return true;
    if (!failed && (rows.Width() != picture.Width() || rows.Height() != picture.Height()))
        return false;
    // Only pictures with pixels are read by rows (stream/FileStream.cpp).
    if (rows.Width() <= 0 || rows.Height() <= 0) return true;
    std::vector<std::uint8_t> row(std::size_t{3} * static_cast<std::size_t>(rows.Width()));
    for (std::int32_t y = 0; y < rows.Height(); ++y) {
        if (!rows.Read(row.data())) return sameFailure(rows.Error());
        if (!failed && std::memcmp(row.data(), picture.TopDownRow(y), row.size()) != 0)
            return false;
    }
    return !failed;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::MemoryFile file(std::span<const std::uint8_t>(data, size));
    image::DecodedPicture picture = image::QUENBY_DECODER(file);
#ifdef QUENBY_ROWS
    if (!RowsAgree({data, size}, picture)) std::abort();
#endif
    // A picture 0 pixels wide may have two billion empty rows: nothing to read.
    if (picture.Failed() || picture.Width() == 0) return 0;
    std::uint32_t sum = 0;
    for (std::int32_t y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = picture.TopDownRow(y);
        for (std::size_t i = 0; i < std::size_t{3} * picture.Width(); ++i) sum += row[i];
    }
    // Keeps the reads from being optimised away.
    volatile std::uint32_t sink = sum;
    (void)sink;
    return 0;
}
