// The colours a method can write, told before it runs, are the colours it writes: every method of
// the table, with and without the gray pass, finds exactly its channel values in its results.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "image/ColourSurvey.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/MethodColours.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/ToGray.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// Ramps across every value in each channel, gray and not, and noise.
std::vector<WorkImage> Probes() {
    // Each ramp is 256 columns wide, so a single row already holds every value of a channel; the
    // renders below have to bring out every value a method can write.
    return {
        testing_support::Generate(256, 24,
                                  [](int x, int) {
                                      const auto v = static_cast<std::uint8_t>(x);
                                      return Bgr{v, v, v};
                                  }),
        testing_support::Generate(256, 24,
                                  [](int x, int y) {
                                      // The factor 7 is odd, so x * 7 modulo 256 also takes each
                                      // of the 256 values once along a row, and y shifts that
                                      // sequence against the other two channels.
                                      return Bgr{static_cast<std::uint8_t>(x),
                                                 static_cast<std::uint8_t>(255 - x),
                                                 static_cast<std::uint8_t>((x * 7 + y) % 256)};
                                  }),
        testing_support::RandomBytes(97, 61, 3),
    };
}

// A method without a level count gets one dummy count, so its loop runs once. The others get both
// ends of the accepted range, 1 and 256, and counts on either side of the palette limit: 5 gives
// the six values 0, 51 ... 255 and 216 colours, 6 gives the seven values 0, 42 ... 252 and 343.
std::vector<std::int32_t> LevelCountsOf(const pipeline::MethodInfo& method) {
    if (!method.TakesLevelCount()) return {1};
    return {1, 2, 3, 5, 6, 7, 16, 85, 255, 256};
}

TEST(MethodColoursTest, EveryMethodWritesExactlyTheColoursItCan) {
    const std::vector<WorkImage> probes = Probes();
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        for (const std::int32_t n : LevelCountsOf(method))
            for (const bool gray : {false, true}) {
                SCOPED_TRACE(std::string(method.name) + " N=" + std::to_string(n) +
                             (gray ? " gray" : ""));
                const pipeline::RenderSpec settings =
                    testing_support::WithPalette({&method, n, gray});
                // These must come in ascending order, because they are compared below with the
                // contents of a sorted set.
                const std::vector<std::uint8_t> values = method.channelValues(n);
                ASSERT_EQ(static_cast<std::int32_t>(values.size()),
                          pipeline::ValuesPerChannel(method, n));
                ASSERT_TRUE(std::is_sorted(values.begin(), values.end()));
                const std::optional<image::PictureColours> colours =
                    pipeline::PossibleColours(settings);
                ASSERT_TRUE(colours);
                // The set drops duplicates, so equal sizes show that no colour is listed twice; it
                // also serves the lookup for each pixel.
                const std::set<std::uint32_t> palette(colours->palette.begin(),
                                                      colours->palette.end());
                EXPECT_EQ(palette.size(), colours->palette.size());
                // A palette method's colours keep the palette's order.
                if (method.NeedsPalette())
                    EXPECT_EQ(colours->palette.size(), settings.palette->colours.size());
                else
                    EXPECT_TRUE(std::is_sorted(colours->palette.begin(), colours->palette.end()));
                // Gathered over all probes and all three channels, since one picture alone need
                // not bring out every value.
                std::set<std::uint8_t> found;
                // Copied on purpose: the gray pass and the method write in place, and the next
                // settings need the probes unchanged.
                for (WorkImage picture : probes) {
                    // ApplyMethod is not passed the gray flag, so the pass is run here first.
                    if (gray) pipeline::ToGray(picture.data(), picture.width, picture.height);
                    ASSERT_EQ(pipeline::ApplyMethod(method, n, testing_support::OutputFor(method),
                                                    picture.data(), picture.width, picture.height),
                              pipeline::Applied::kRan);
                    for (std::size_t i = 0; i < picture.bytes.size(); i += 3) {
                        const std::uint8_t* p = picture.bytes.data() + i;
                        found.insert(p, p + 3);
                        // Each condition binds only if the forecast claims it, and an empty
                        // palette sets no limit. Looking at p[0] alone is enough for black and
                        // white when the gray condition has made the channels equal.
                        const bool fits =
                            (!colours->gray || (p[0] == p[1] && p[1] == p[2])) &&
                            (!colours->blackAndWhite || p[0] == 0 || p[0] == 255) &&
                            (palette.empty() || palette.count(image::ColourAt(p)) != 0);
                        ASSERT_TRUE(fits) << "pixel " << i / 3;
                    }
                }
                if (method.NeedsPalette()) continue;  // which colours occur is the picture's
                // Equality works both ways: a value never written fails just as an unannounced one
                // does.
                EXPECT_EQ(std::vector<std::uint8_t>(found.begin(), found.end()), values);
                // The form a survey would give a result with every one of them.
                const std::size_t n3 = values.size() * values.size() * values.size();
                // Six values make 216 colours, which are listed; seven make 343, more than 256, so
                // the palette stays empty.
                EXPECT_EQ(colours->palette.size(), colours->gray ? values.size()
                                                   : n3 <= 256   ? n3
                                                                 : 0);
                EXPECT_EQ(colours->blackAndWhite, colours->gray && values.size() == 2);
            }
}

TEST(MethodColoursTest, NothingIsToldWithoutAMethodOrForARefusedLevelCount) {
    EXPECT_FALSE(pipeline::PossibleColours({nullptr, 6, false}));
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        if (!method.TakesLevelCount()) continue;
        SCOPED_TRACE(method.name);
        // 0 and 257 lie just outside the accepted counts, 1 to 256.
        EXPECT_FALSE(pipeline::PossibleColours({&method, 0, false}));
        EXPECT_FALSE(pipeline::PossibleColours({&method, 257, false}));
    }
}

}  // namespace
