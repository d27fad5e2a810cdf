// The writer's headers describe the file it writes, whatever header the input had.
#include <gtest/gtest.h>

#include <cstring>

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
    const std::vector<std::uint8_t> input = testing_support::BuildBmp(layout);
    platform::MemoryFile in(input);
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(in), 1);

    const auto out = image::EncodeBmp24(picture);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 54u + 48u);
    EXPECT_EQ(image::ReadLe16(out->data()), 0x4D42);
    EXPECT_EQ(image::ReadLe32(out->data() + 2), out->size());
    EXPECT_EQ(image::ReadLe32(out->data() + 10), 54u);
    const auto info = image::BitmapInfoHeader::Decode(out->data() + 14);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 5);
    EXPECT_EQ(info.biHeight, 3);
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biSizeImage, 48u);
    EXPECT_EQ(0, std::memcmp(out->data() + 54, input.data() + 200, 48));

    // And it reads back as the same picture.
    platform::MemoryFile again(*out);
    image::CMyDIB reread;
    ASSERT_EQ(reread.Read(again), 1);
    EXPECT_EQ(0, std::memcmp(reread.GetBits(), picture.GetBits(), 48));
}

}  // namespace
