// The writer's headers describe the file it writes, whatever header the input had.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "image/BmpWriter.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"

namespace {

TEST(BmpWriterTest, WritesPlainHeadersAndTheStoredRowsWithTheirFill) {
    testing_support::BmpLayout layout;
    layout.width = 5;  // stride 16: one fill byte per row
    layout.height = 3;
    layout.infoSize = 108;
    layout.offBits = 200;
    std::vector<std::uint8_t> input = testing_support::BuildBmp(layout);
    // Fields the reader does not check, at values a plain file would not have.
    image::WriteLe16(input.data() + 26, 3);     // biPlanes
    image::WriteLe32(input.data() + 34, 999);   // biSizeImage
    image::WriteLe32(input.data() + 38, 2835);  // biXPelsPerMeter
    image::WriteLe32(input.data() + 42, 1234);  // biYPelsPerMeter
    image::WriteLe32(input.data() + 46, 5);     // biClrUsed
    image::WriteLe32(input.data() + 50, 7);     // biClrImportant
    platform::MemoryFile in(input);
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(in), 1);

    const auto out = image::EncodeBmp24(picture);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 54u + 48u);
    // clang-format off
    const std::vector<std::uint8_t> expectedHeaders = {
        'B', 'M', 102, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
        40,  0,   0,   0, 5, 0, 0, 0, 3, 0, 0,  0,        // biSize, biWidth, biHeight
        1,   0,   24,  0, 0, 0, 0, 0,                     // biPlanes, biBitCount, biCompression
        48,  0,   0,   0,                                 // biSizeImage
        0x13, 0x0B, 0, 0, 0xD2, 0x04, 0, 0,               // the resolution, carried on
        0,   0,   0,   0, 0, 0, 0, 0,                     // biClrUsed, biClrImportant
    };
    // clang-format on
    EXPECT_EQ(std::vector<std::uint8_t>(out->begin(), out->begin() + 54), expectedHeaders);
    EXPECT_EQ(0, std::memcmp(out->data() + 54, input.data() + 200, 48));

    // And it reads back as the same picture.
    platform::MemoryFile again(*out);
    image::CMyDIB reread;
    ASSERT_EQ(reread.Read(again), 1);
    EXPECT_EQ(0, std::memcmp(reread.GetBits(), picture.GetBits(), 48));
}

TEST(BmpWriterTest, RefusesAFileOverTheFourGigabyteSizeField) {
    // 4 GiB less the headers is the largest row block the size field can describe.
    EXPECT_TRUE(image::EncodeBmpHeaders(0, 1, 0xFFFFFFFFu - 54));
    EXPECT_FALSE(image::EncodeBmpHeaders(0, 1, 0xFFFFFFFFu - 53));
    EXPECT_FALSE(image::EncodeBmpHeaders(0x7FFFFFFF, 0x7FFFFFFF, image::StrideOf(24, 0x7FFFFFFF)));
}

}  // namespace
