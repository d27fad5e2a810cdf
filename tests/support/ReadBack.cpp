/*
 * Loads a picture from bytes in memory and copies out the outcome: the error, whether rows were
 * kept and, on success, the work image, which is fetched only after BitsToWork. It also flattens
 * pictures to pixel lists and prints pixels for test messages.
 */
#include "tests/support/ReadBack.h"

#include "platform/MemoryFile.h"

namespace testing_support {

ReadBack ReadPicture(const std::vector<std::uint8_t>& bytes) {
    platform::MemoryFile file(bytes);
    image::CMyDIB picture;
    ReadBack result;
    const int ok = picture.Read(file);
    result.error = picture.GetLastError();
    result.hasRows = picture.GetBits() != nullptr || picture.GetBMI() != nullptr;
    if (!ok) return result;
    picture.BitsToWork();
    result.work.width = picture.GetWidth();
    result.work.height = picture.GetHeight();
    // Starting with a size_t keeps the whole product in that type.
    const std::size_t size = std::size_t{3} * result.work.width * result.work.height;
    result.work.bytes.assign(picture.GetWork(), picture.GetWork() + size);
    return result;
}

std::vector<Bgr> Pixels(const WorkImage& image) {
    std::vector<Bgr> pixels;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) pixels.push_back(image.At(x, y));
    return pixels;
}

// The int conversions matter: a std::uint8_t would be streamed as a character.
void PrintTo(const Bgr& pixel, std::ostream* out) {
    *out << '(' << int{pixel.b} << ',' << int{pixel.g} << ',' << int{pixel.r} << ')';
}

}  // namespace testing_support
