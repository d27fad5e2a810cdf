// Every method against digests of its results on one fixed picture, made outside this code base:
// tests/halftone/reference/reference_digests.py builds the picture and runs every method as plain
// Python loops written from the methods' integer rules (the threshold matrices from Bayer's index
// matrices, the palettes from their rules), and prints these digests; the test
// reference_digests_recipe runs it with --check on this file. The targeted tests say what went
// wrong; these catch any change of a weight, shift, clamp or edge test that the small pictures
// happen to miss.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipeline/MethodCodes.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// Ramps in blue and green, noise in red, white bands across and blue-free bands down: smooth
// areas, extremes and bright areas above an unreachable top level all occur.
WorkImage ReferencePicture() {
    constexpr int kWidth = 67, kHeight = 41;
    std::uint32_t state = 2024;
    WorkImage image = testing_support::Uniform(kWidth, kHeight, {});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            Bgr p{static_cast<std::uint8_t>(x * 255 / (kWidth - 1)),
                  static_cast<std::uint8_t>(y * 255 / (kHeight - 1)),
                  static_cast<std::uint8_t>(state >> 24)};
            if (y % 9 == 4) p = {255, 255, 255};
            if (x % 11 == 5) p.b = 0;
            image.Set(x, y, p);
        }
    return image;
}

// 64-bit FNV-1a over the bytes in order.
std::uint64_t Digest(const WorkImage& image) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint8_t v : image.bytes) h = (h ^ v) * 0x100000001b3u;
    return h;
}

std::string Hex(std::uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "%#018llx", static_cast<unsigned long long>(v));
    return text;
}

// The digest of every method of the table: by its function name, and for a method that takes a
// level count, by that name and each count tried.
struct Expected {
    std::string_view name;
    std::uint64_t digest;
};
// clang-format off
constexpr Expected kDigests[] = {
    {"OrderedMono2x2", 0x64aeec53b2d66030},
    {"OrderedMono3x3", 0xee589ffb6524e5fa},
    {"OrderedMono4x4", 0x5d90b36b065c0d94},
    {"OrderedMono8x8", 0xd0d642753125e759},
    {"OrderedMono16x16", 0xcc34981601bc68e3},
    {"OrderedRgb3Bit", 0xed190294fe85f0b8},
    {"OrderedRgb6Bit", 0xc181f5f8b87126db},
    {"OrderedRgb9Bit", 0x6dec62d4b68963c7},
    {"OrderedRgb12Bit", 0x98f8a8f82a6250c8},
    {"OrderedRgb15Bit", 0x48038226e211b0cf},
    {"OrderedRgb18Bit", 0x756af43864bc0003},
    {"OrderedRgbN 1", 0xec10f3be68632cc7},
    {"OrderedRgbN 5", 0x0b97f7fc83239655},
    {"OrderedRgbN 7", 0x5aa153d65de1ed4b},
    {"OrderedRgbN 129", 0x13b225af86bbec98},
    {"FloydSteinbergMono", 0x1b1a25262bff0999},
    {"FloydSteinbergRgb3Bit", 0x59333ade22baae05},
    {"FloydSteinbergRgb6Bit", 0x76dc8e28de946146},
    {"FloydSteinbergRgb9Bit", 0x09dc16fe466d6ee6},
    {"FloydSteinbergRgb12Bit", 0x384c1a8c3abe8d09},
    {"FloydSteinbergRgb15Bit", 0x723500c9faa5e27f},
    {"FloydSteinbergRgb18Bit", 0xe4ac2f36bd74cec7},
    {"FloydSteinbergRgbN 1", 0xcc9cf0a4bac61b29},
    {"FloydSteinbergRgbN 2", 0x17257dc18cc3942d},
    {"FloydSteinbergRgbN 5", 0xfbd0106b1fbe4449},
    {"FloydSteinbergRgbN 7", 0xbad5fe45403bf593},
    {"FloydSteinbergRgbN 129", 0xa0e1c02282b88b31},
    {"SierraMono", 0x7ee6f6d3e75453ee},
    {"SierraLiteMono", 0x26eb61a0510e465c},
    {"SierraRgbN 1", 0xdee3f06ffe60beff},
    {"SierraRgbN 2", 0x3819f4497a89161d},
    {"SierraRgbN 5", 0xc9bbf59593bec15c},
    {"SierraRgbN 7", 0x7fa823d70e77deef},
    {"SierraRgbN 129", 0xe10f3762b6304a26},
};
// clang-format on

// The counts tried of a level-count method: those its digests name ("SierraRgbN 5").
std::vector<std::int32_t> CountsOf(std::string_view function) {
    std::vector<std::int32_t> counts;
    for (const Expected& e : kDigests)
        if (e.name.size() > function.size() && e.name.substr(0, function.size()) == function &&
            e.name[function.size()] == ' ')
            counts.push_back(std::stoi(std::string(e.name.substr(function.size() + 1))));
    return counts;
}

const Expected* DigestOf(std::string_view name) {
    for (const Expected& e : kDigests)
        if (e.name == name) return &e;
    return nullptr;
}

// Every method of the table that has a digest gives its bytes, and every digest names a method of
// the table. A row without one must be held to a plain loop elsewhere: every threshold row is
// (OrderedIdentityTest fails for one without its loop), and so is every error-conserving row
// (ConservingIdentityTest); any other row without a digest fails here rather than go untested.
TEST(ReferenceResultsTest, EveryMethodGivesTheReferenceBytes) {
    const WorkImage input = ReferencePicture();
    ASSERT_EQ(Hex(Digest(input)), Hex(0x833e4ebd39d64652));  // the picture itself
    std::size_t checked = 0;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        std::vector<std::pair<std::string, std::int32_t>> runs;
        if (method.TakesLevelCount()) {
            for (std::int32_t n : CountsOf(method.function))
                runs.emplace_back(std::string(method.function) + " " + std::to_string(n), n);
        } else {
            runs.emplace_back(std::string(method.function), 0);
        }
        if (runs.empty() || DigestOf(runs.front().first) == nullptr) {
            const bool heldElsewhere = !method.Diffuses() ||
                                       method.shares == pipeline::ShareRule::kConserving ||
                                       method.NeedsPalette();
            if (!heldElsewhere) ADD_FAILURE() << method.function << " has no reference digest";
            continue;
        }
        for (const auto& [name, levelCount] : runs) {
            SCOPED_TRACE(name);
            WorkImage image = input;
            ASSERT_EQ(
                pipeline::ApplyMethod(method, levelCount, image.data(), image.width, image.height),
                pipeline::Applied::kRan);
            EXPECT_EQ(Hex(Digest(image)), Hex(DigestOf(name)->digest));
            ++checked;
        }
    }
    EXPECT_EQ(checked, std::size(kDigests)) << "a digest names no method of the table";
}

}  // namespace
