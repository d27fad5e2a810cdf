// libFuzzer target: any bytes through the reader, the row copies, a method and back.
#include <cstddef>
#include <cstdint>

#include "image/MyDIB.h"
#include "pipeline/ProcessPicture.h"
#include "platform/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the method and the level count; the rest is the file.
    const std::uint8_t selector = data[0];
    platform::MemoryFile file(std::span<const std::uint8_t>(data + 1, size - 1));
    image::CMyDIB picture;
    if (!picture.Read(file)) return 0;
    const auto methods = pipeline::Methods();
    pipeline::RenderSpec renderSpec;
    renderSpec.method = &methods[selector % methods.size()];
    renderSpec.gray = (selector & 0x80) != 0;
    renderSpec.levelCount = static_cast<std::int32_t>(selector) - 8;  // -8..247: some out of range
    (void)pipeline::ProcessPicture(picture, renderSpec);  // any outcome will do; crashes will not
    return 0;
}
