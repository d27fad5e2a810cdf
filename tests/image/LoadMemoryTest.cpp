// A picture loads whole or not at all: the system refusing any one of its large blocks fails
// the load with that reason and leaves no picture, whichever path the format takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/MyDIB.h"
#include "platform/MemoryFile.h"
#include "tests/image/MappingSpy.h"
#include "tests/support/BmpBuilder.h"

namespace {

using image::LoadFailure;

// 1024 x 1024 pixels: rows of 3 MiB, picture-sized blocks.
std::vector<std::uint8_t> PlainBmp() {
    testing_support::BmpLayout layout;
    layout.width = layout.height = 1024;
    return testing_support::BuildBmp(layout);
}

// Top-down rows go through the decoder and then the 24-bit header and the work block.
std::vector<std::uint8_t> DecodedBmp() {
    testing_support::BmpLayout layout;
    layout.width = 1024;
    layout.height = -1024;
    return testing_support::BuildBmp(layout);
}

struct BlockCase {
    const char* name;
    std::vector<std::uint8_t> (*file)();
    int refused;  // the large block the system refuses: 0 the rows, 1 the work block
};

class LoadMemoryTest : public testing::TestWithParam<BlockCase> {};

TEST_P(LoadMemoryTest, AnyBlockRefusedFailsTheLoad) {
    const BlockCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.file();
    {
        // Both blocks are the spy's to refuse.
        platform::MemoryFile file(bytes);
        image::CMyDIB picture;
        const mapping_spy::Refusal none(-1);
        ASSERT_EQ(picture.Read(file), 1) << picture.GetLastError().message;
        ASSERT_EQ(none.Mappings(), 2);
    }
    platform::MemoryFile file(bytes);
    image::CMyDIB picture;
    const mapping_spy::Refusal refusal(c.refused);
    EXPECT_EQ(picture.Read(file), 0);
    EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kOutOfMemory);
    EXPECT_NE(picture.GetLastError().message.find("out of memory"), std::string::npos);
    EXPECT_EQ(picture.GetBits(), nullptr);
    EXPECT_EQ(picture.GetWork(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Blocks, LoadMemoryTest,
                         testing::Values(BlockCase{"PlainRows", PlainBmp, 0},
                                         BlockCase{"PlainWork", PlainBmp, 1},
                                         BlockCase{"DecodedRows", DecodedBmp, 0},
                                         BlockCase{"DecodedWork", DecodedBmp, 1}),
                         [](const testing::TestParamInfo<BlockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
