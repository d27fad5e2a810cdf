// The method table and the whole-picture render.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "halftone/Halftone.h"
#include "image/MyDIB.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderRows.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/CountingPlanes.h"
#include "tests/support/TestPictures.h"

namespace {

TEST(MethodCodesTest, TableIsOrderedUniqueAndFindable) {
    int previous = -1;
    std::set<std::string_view> names;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        EXPECT_GT(m.code, previous);
        previous = m.code;
        EXPECT_TRUE(names.insert(m.function).second) << m.function;
        EXPECT_TRUE(names.insert(m.name).second) << m.name;
        EXPECT_EQ(pipeline::FindMethod(m.code), &m);
        EXPECT_EQ(pipeline::FindMethod(m.function), &m);
        EXPECT_EQ(pipeline::FindMethod(m.name), &m);
        // Short names become parts of file names: lower case, digits and inner hyphens only.
        EXPECT_EQ(m.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"),
                  std::string_view::npos)
            << m.name;
        EXPECT_NE(m.name.front(), '-');
        EXPECT_NE(m.name.back(), '-');
        EXPECT_FALSE(m.description.empty()) << m.code;
        // A method without a count has its fixed values; one with a count or a palette, values
        // that follow it.
        EXPECT_EQ(m.fixedValuesPerChannel == 0, m.TakesLevelCount() || m.NeedsPalette()) << m.code;
        // Diffusion methods, and they alone, stream their rows in bands; a palette method runs
        // through its palette functions.
        EXPECT_EQ(m.bandStream != nullptr, m.Diffuses() && !m.NeedsPalette()) << m.code;
        EXPECT_EQ(m.paletteStream != nullptr, m.Diffuses() && m.NeedsPalette()) << m.code;
        EXPECT_EQ(m.paletteWhole != nullptr, m.NeedsPalette()) << m.code;
        // The device colours belong to a palette, the luma to black and white. The strength
        // goes with the error-conserving shares; every diffusion takes the serpentine scan, which
        // mirrors its filter, held as data in the row.
        EXPECT_EQ(m.Takes(pipeline::MethodOption::kDevice), m.NeedsPalette()) << m.code;
        EXPECT_FALSE(m.NeedsPalette() && m.Takes(pipeline::MethodOption::kLuma)) << m.code;
        EXPECT_EQ(m.TakesStrength(), m.shares == pipeline::ShareRule::kConserving) << m.code;
        EXPECT_EQ(m.Takes(pipeline::MethodOption::kSerpentine), m.Diffuses()) << m.code;
        EXPECT_EQ(m.filter.taps.empty(), !m.Diffuses()) << m.code;
        EXPECT_FALSE(m.NeedsPalette() && m.Diffuses() && !m.Takes(pipeline::MethodOption::kLinear))
            << m.code;
        EXPECT_NE(m.wholePicture, nullptr) << m.code;
    }
    EXPECT_EQ(pipeline::FindMethod("OrderedMono16x16")->caption, "Quenby 16x16");
}

// The dialog's method buttons: distinct ids, and tab places that number them from 0.
TEST(MethodCodesTest, ButtonsHaveDistinctIdsAndTabPlaces) {
    std::set<int> ids, places;
    std::size_t buttons = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (m.button.id == 0) continue;
        ++buttons;
        EXPECT_TRUE(ids.insert(m.button.id).second) << m.code;
        EXPECT_TRUE(places.insert(m.button.tabOrder).second) << m.code;
    }
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(*places.begin(), 0);
    EXPECT_EQ(*places.rbegin(), static_cast<int>(buttons) - 1);
}

// Counted from the outputs the level-count methods write: 0, S, 2S, ... N × S cut to 255.
TEST(MethodCodesTest, ValuesPerChannelCountTheDistinctOutputs) {
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.TakesLevelCount()) continue;
        for (std::int32_t n = 1; n <= 256; ++n) {
            std::set<int> values;
            for (std::int32_t k = 0; k <= n; ++k) values.insert(std::min(k * (256 / n), 255));
            ASSERT_EQ(pipeline::ValuesPerChannel(m, n), static_cast<std::int32_t>(values.size()))
                << m.code << " N=" << n;
        }
    }
    EXPECT_EQ(pipeline::ValuesPerChannel(*pipeline::FindMethod("fs-rgb-9bit"), 6), 8);
    EXPECT_EQ(pipeline::ValuesPerChannel(*pipeline::FindMethod("sierra-lite"), 6), 2);
}

TEST(MethodCodesTest, CodesWithoutAMethodFindNone) {
    for (int code : {0, 1, 5, 299, 301, -16, 1000}) EXPECT_EQ(pipeline::FindMethod(code), nullptr);
}

// Without a method and without the gray pass, a render changes nothing.
TEST(RenderRowsTest, NoMethodChangesNothing) {
    testing_support::WorkImage image = testing_support::Awkward(6, 5);
    const auto before = image.bytes;
    pipeline::RenderRows render({}, image.width, image.height, pipeline::RenderRows::kWholePicture);
    EXPECT_EQ(render.Start(), pipeline::Applied::kNoMethod);
    EXPECT_EQ(render.Rows(image.data(), image.height), pipeline::Applied::kNoMethod);
    EXPECT_EQ(image.bytes, before);
}

TEST(MethodCodesTest, ThresholdCodesRunTheirFunctions) {
    const struct {
        int code;
        void (*function)(std::uint8_t*, std::int32_t, std::int32_t);
    } cases[] = {{2, halftone::OrderedMono2x2},
                 {3, halftone::OrderedMono3x3},
                 {4, halftone::OrderedMono4x4},
                 {8, halftone::OrderedMono8x8},
                 {16, halftone::OrderedMono16x16}};
    for (const auto& c : cases) {
        testing_support::WorkImage viaTable = testing_support::Awkward(23, 19);
        testing_support::WorkImage direct = viaTable;
        EXPECT_EQ(pipeline::ApplyMethod(*pipeline::FindMethod(c.code), 0, viaTable.data(),
                                        viaTable.width, viaTable.height),
                  pipeline::Applied::kRan);
        c.function(direct.data(), direct.width, direct.height);
        EXPECT_EQ(viaTable.bytes, direct.bytes) << c.code;
    }
}

TEST(ProcessPictureTest, GrayPassRunsBeforeTheMethodAndTheRowsComeBackBottomUp) {
    const testing_support::WorkImage input = testing_support::Awkward(5, 4);
    platform::MemoryFile file(testing_support::BuildBmp(input));
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    pipeline::RenderSpec renderSpec;  // no method: only the gray pass shows
    renderSpec.gray = true;
    EXPECT_EQ(pipeline::ProcessPicture(picture, renderSpec), pipeline::Applied::kNoMethod);

    const std::size_t stride = picture.GetStride();
    for (int y = 0; y < input.height; ++y)
        for (int x = 0; x < input.width; ++x) {
            const testing_support::Bgr in = input.At(x, y);
            const std::uint8_t gray = static_cast<std::uint8_t>((in.b + in.g + in.r) / 3);
            const std::uint8_t* stored =
                picture.GetBits() + stride * (input.height - 1 - y) + 3 * x;
            ASSERT_EQ(stored[0], gray);
            ASSERT_EQ(stored[1], gray);
            ASSERT_EQ(stored[2], gray);
        }
}

// A method without memory leaves the rows as they were read, gray pass and all.
TEST(ProcessPictureTest, WithoutMemoryTheRowsStayAsRead) {
    const std::vector<std::uint8_t> bytes =
        testing_support::BuildBmp(testing_support::Awkward(5, 4));
    platform::MemoryFile file(bytes);
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    const std::vector<std::uint8_t> rows(picture.GetBits(),
                                         picture.GetBits() + picture.GetBlockSize());
    testing_support::CountingPlanes refusing(1);
    const pipeline::RenderSpec renderSpec{pipeline::FindMethod(31), 0, true};
    EXPECT_EQ(pipeline::ProcessPicture(picture, renderSpec, refusing),
              pipeline::Applied::kNoMemory);
    EXPECT_EQ(
        std::vector<std::uint8_t>(picture.GetBits(), picture.GetBits() + picture.GetBlockSize()),
        rows);
}

}  // namespace
