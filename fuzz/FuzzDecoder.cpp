// libFuzzer target for one decoder, named by QUENBY_DECODER at compile time: any bytes straight
// into it, and every byte of the rows it gives is read, so that rows left short or unwritten
// show up under the sanitizers.
#include <cstddef>
#include <cstdint>

#include "image/BmpVariantReader.h"
#include "image/JpegReader.h"
#include "image/NetpbmReader.h"
#include "image/PngReader.h"
#include "platform/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::MemoryFile file(std::span<const std::uint8_t>(data, size));
    image::DecodedPicture picture = image::QUENBY_DECODER(file);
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
