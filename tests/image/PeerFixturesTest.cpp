// Small files written by ImageMagick, GraphicsMagick, Pillow and Netpbm (fixtures/README.md says
// how), each beside the writer's own decoding as PAM: Quenby must read the same pixels, alpha
// laid over white, within 1 where the writer kept samples of more than 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/ReadBack.h"

namespace {

namespace fs = std::filesystem;

// A decoded PAM picture. The samples run row by row, depth of them to a pixel, and are widened to
// 32 bits so that files of one and of two bytes a sample are handled alike.
struct Pam {
    int width = 0, height = 0, depth = 0;
    std::uint32_t maxval = 0;
    std::vector<std::uint32_t> samples;
};

Pam ParsePam(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("ENDHDR\n") + 7;
    std::istringstream header(text.substr(0, end));
    std::map<std::string, std::string> fields;
    // The header is read as pairs of a name and a value. P7 and ENDHDR have no value: reading one
    // after P7 would swallow WIDTH and shift every pair after it.
    for (std::string key, value; header >> key;)
        if (key != "P7" && key != "ENDHDR" && header >> value) fields[key] = value;
    Pam pam;
    pam.width = std::stoi(fields["WIDTH"]);
    pam.height = std::stoi(fields["HEIGHT"]);
    pam.depth = std::stoi(fields["DEPTH"]);
    pam.maxval = static_cast<std::uint32_t>(std::stoul(fields["MAXVAL"]));
    // PAM stores a sample in two bytes, high byte first, once MAXVAL is above 255: the bytes 1 and
    // 2 make 258.
    const std::size_t size = pam.maxval > 255 ? 2 : 1;
    for (std::size_t i = end; i + size <= bytes.size(); i += size)
        pam.samples.push_back(size == 2 ? (bytes[i] << 8 | bytes[i + 1]) : bytes[i]);
    return pam;
}

// One sample over white, rounded exactly: 255 × (c × a + M × (M − a)) / M².
std::uint8_t OverWhite(std::uint64_t c, std::uint64_t a, std::uint64_t m) {
    // The sum is at most 255 × M², about 1.1 × 10^12 for 16-bit samples, so it needs 64 bits.
    const std::uint64_t num = 255 * (c * a + m * (m - a));
    // Adding half the divisor rounds to nearest. An opaque 129 of 65535 is 0.502 on the scale of
    // 255 and gives 1, where plain division would give 0.
    return static_cast<std::uint8_t>((2 * num + m * m) / (2 * m * m));
}

// Depths 1 and 2 are gray, 3 and 4 are RGB, and the even ones end in alpha. Without alpha, a is
// maxval, so OverWhite only scales the sample to 0..255.
std::vector<testing_support::Bgr> Expected(const Pam& pam) {
    std::vector<testing_support::Bgr> pixels;
    for (int i = 0; i < pam.width * pam.height; ++i) {
        const std::uint32_t* s = pam.samples.data() + i * pam.depth;
        const bool gray = pam.depth <= 2;
        const bool alpha = pam.depth == 2 || pam.depth == 4;
        const std::uint32_t a = alpha ? s[pam.depth - 1] : pam.maxval;
        const std::uint32_t r = s[0], g = gray ? s[0] : s[1], b = gray ? s[0] : s[2];
        pixels.push_back({OverWhite(b, a, pam.maxval), OverWhite(g, a, pam.maxval),
                          OverWhite(r, a, pam.maxval)});
    }
    return pixels;
}

std::vector<std::string> Fixtures() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(QUENBY_FIXTURES)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".pam" && entry.path().extension() != ".md")
            names.push_back(name);
    }
    // A directory is listed in no set order; sorting keeps the order of the tests the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

class PeerFixturesTest : public testing::TestWithParam<std::string> {};

TEST_P(PeerFixturesTest, ReadsThePixelsItsWriterReads) {
    const fs::path file = fs::path(QUENBY_FIXTURES) / GetParam();
    const auto read = testing_support::ReadPicture(testing_support::ReadFile(file.string()));
    ASSERT_EQ(read.error.kind, image::LoadFailure::kNone) << read.error.message;
    // The decoding is named after the whole file name, extension included: x.png goes with
    // x.png.pam.
    const Pam pam = ParsePam(testing_support::ReadFile(file.string() + ".pam"));
    // The sizes must match before the loop, which uses one index for both pixel lists.
    ASSERT_EQ(read.work.width, pam.width);
    ASSERT_EQ(read.work.height, pam.height);
    const int limit = pam.maxval > 255 ? 1 : 0;
    const auto got = testing_support::Pixels(read.work);
    const auto expected = Expected(pam);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("pixel " + std::to_string(i));
        EXPECT_NEAR(got[i].b, expected[i].b, limit);
        EXPECT_NEAR(got[i].g, expected[i].g, limit);
        EXPECT_NEAR(got[i].r, expected[i].r, limit);
    }
}

// The folder is listed when the tests are registered, so a picture added with its .pam becomes a
// test without a change here.
INSTANTIATE_TEST_SUITE_P(Files, PeerFixturesTest, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in a test's
                             // name, so a-b.png becomes a_b_png.
                             for (const char c : info.param) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

}  // namespace
