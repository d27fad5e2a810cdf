// What every per-channel and diffusion method promises: its row of the method table reaches it, it
// touches only the picture, and sizes, level counts or planes it cannot work with leave the picture
// alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "halftone/Halftone.h"
#include "pipeline/MethodCodes.h"
#include "tests/support/CountingPlanes.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

using testing_support::LevelMethod;
using testing_support::Method;

// Three different counts, so a count passed to the wrong method shows.
constexpr std::int32_t kBayerCount = 5, kFsCount = 6, kSierraCount = 7;

struct Case {
    int code;
    Method direct;
    int planes;               // error planes the method uses
    std::int32_t levelCount;  // for a method that takes one
};

const Case kCases[] = {
    {30, halftone::FloydSteinbergMono, 1, 0},
    {31, halftone::SierraMono, 1, 0},
    {32, halftone::SierraLiteMono, 1, 0},
    {100, testing_support::WithLevels<halftone::OrderedRgbN, kBayerCount>, 0, kBayerCount},
    {101, halftone::OrderedRgb3Bit, 0, 0},
    {102, halftone::OrderedRgb6Bit, 0, 0},
    {103, halftone::OrderedRgb9Bit, 0, 0},
    {104, halftone::OrderedRgb12Bit, 0, 0},
    {105, halftone::OrderedRgb15Bit, 0, 0},
    {106, halftone::OrderedRgb18Bit, 0, 0},
    {200, testing_support::WithLevels<halftone::FloydSteinbergRgbN, kFsCount>, 3, kFsCount},
    {201, halftone::FloydSteinbergRgb3Bit, 3, 0},
    {202, halftone::FloydSteinbergRgb6Bit, 3, 0},
    {203, halftone::FloydSteinbergRgb9Bit, 3, 0},
    {204, halftone::FloydSteinbergRgb12Bit, 3, 0},
    {205, halftone::FloydSteinbergRgb15Bit, 3, 0},
    {206, halftone::FloydSteinbergRgb18Bit, 3, 0},
    {300, testing_support::WithLevels<halftone::SierraRgbN, kSierraCount>, 3, kSierraCount},
};

pipeline::Applied ThroughTheTable(const Case& c, WorkImage& image,
                                  halftone::PlaneAllocator& planes = halftone::SystemPlanes()) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(c.code);
    if (!method) return pipeline::Applied::kNoMethod;
    return pipeline::ApplyMethod(*method, c.levelCount, image.data(), image.width, image.height,
                                 planes);
}

std::string Name(const Case& c) {
    const pipeline::MethodInfo* info = pipeline::FindMethod(c.code);
    return std::to_string(c.code) + " " +
           (info ? std::string(info->function) : "(not in the table)");
}

TEST(MethodContractTest, TheTableRunsEachCodeAsTheDirectCall) {
    const WorkImage input = testing_support::Awkward(23, 19);
    for (const Case& c : kCases) {
        SCOPED_TRACE(Name(c));
        WorkImage viaTable = input;
        WorkImage direct = input;
        EXPECT_EQ(ThroughTheTable(c, viaTable), pipeline::Applied::kRan);
        c.direct(direct.data(), direct.width, direct.height);
        EXPECT_NE(direct.bytes, input.bytes);
        EXPECT_EQ(viaTable.bytes, direct.bytes);
    }
}

TEST(MethodContractTest, NothingBeyondThePictureIsTouched) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Name(c));
        WorkImage image = testing_support::Awkward(17, 13);
        const std::size_t size = image.bytes.size();
        image.bytes.resize(size + 7, 0x5A);
        c.direct(image.data(), image.width, image.height);
        for (std::size_t i = size; i < image.bytes.size(); ++i)
            ASSERT_EQ(image.bytes[i], 0x5A) << i;
    }
}

TEST(MethodContractTest, EmptyOrNegativeSizesTouchNothing) {
    const struct {
        std::int32_t width, height;
    } sizes[] = {{0, 4},  {4, 0},  {0, 0},
                 {-1, 4}, {4, -1}, {std::numeric_limits<std::int32_t>::min(), 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(Name(c));
        for (const auto& s : sizes) {
            std::vector<std::uint8_t> bytes(48, 99);
            c.direct(bytes.data(), s.width, s.height);
            EXPECT_EQ(bytes, std::vector<std::uint8_t>(48, 99)) << s.width << " x " << s.height;
        }
    }
}

// Planes for this size cannot exist, so the method must give up before it writes anything. The
// buffer is only as large as the few bytes a faulty method would touch first.
TEST(MethodContractTest, PlanesThatCannotBeAllocatedLeaveThePictureAlone) {
    constexpr std::int32_t kHuge = std::numeric_limits<std::int32_t>::max();
    for (const Case& c : kCases) {
        if (c.planes == 0) continue;
        SCOPED_TRACE(Name(c));
        std::vector<std::uint8_t> bytes(48, 99);
        c.direct(bytes.data(), kHuge, kHuge);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(48, 99));
    }
}

// Whichever plane is refused, the method asks for no more, leaves the picture as it was and says
// so; the planes it had are released (the sanitizer run finds any left). Given every plane, it
// runs as the plain call does.
TEST(MethodContractTest, ARefusedPlaneLeavesThePictureAloneAndIsReported) {
    const WorkImage input = testing_support::Awkward(21, 11);
    for (const Case& c : kCases) {
        SCOPED_TRACE(Name(c));
        for (int refuse = 1; refuse <= c.planes; ++refuse) {
            SCOPED_TRACE("plane " + std::to_string(refuse) + " refused");
            testing_support::CountingPlanes planes(refuse);
            WorkImage image = input;
            EXPECT_EQ(ThroughTheTable(c, image, planes), pipeline::Applied::kNoMemory);
            EXPECT_EQ(image.bytes, input.bytes);
            EXPECT_EQ(planes.Requests(), refuse);
        }
        testing_support::CountingPlanes planes;
        WorkImage image = input;
        EXPECT_EQ(ThroughTheTable(c, image, planes), pipeline::Applied::kRan);
        EXPECT_EQ(planes.Requests(), c.planes);
        EXPECT_EQ(image.bytes, testing_support::Halftoned(c.direct, input).bytes);
    }
}

TEST(MethodContractTest, LevelCountsOutsideOneTo256LeaveThePictureAlone) {
    const struct {
        const char* name;
        LevelMethod method;
    } methods[] = {{"OrderedRgbN", halftone::OrderedRgbN},
                   {"FloydSteinbergRgbN", halftone::FloydSteinbergRgbN},
                   {"SierraRgbN", halftone::SierraRgbN}};
    const std::int32_t counts[] = {0, -1, 257, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
    const WorkImage input = testing_support::Awkward(19, 17);
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        for (std::int32_t count : counts) {
            WorkImage image = input;
            m.method(image.data(), image.width, image.height, count);
            EXPECT_EQ(image.bytes, input.bytes) << "level count " << count;
        }
    }
}

// The black-and-white methods take the plain mean of the three bytes, truncated.
TEST(MethodContractTest, MonoMethodsUseTheTruncatedMean) {
    const struct {
        const char* name;
        Method method;
    } methods[] = {{"FloydSteinbergMono", halftone::FloydSteinbergMono},
                   {"SierraMono", halftone::SierraMono},
                   {"SierraLiteMono", halftone::SierraLiteMono}};
    const struct {
        Bgr input;
        std::uint8_t expected;
    } pixels[] = {{{127, 128, 129}, 255}, {{127, 127, 129}, 0}, {{127, 128, 128}, 0}};
    for (const auto& m : methods) {
        SCOPED_TRACE(m.name);
        for (const auto& p : pixels) {
            WorkImage image = testing_support::Uniform(1, 1, p.input);
            m.method(image.data(), 1, 1);
            EXPECT_EQ(image.At(0, 0), (Bgr{p.expected, p.expected, p.expected}))
                << int{p.input.b} << " " << int{p.input.g} << " " << int{p.input.r};
        }
    }
}

}  // namespace
