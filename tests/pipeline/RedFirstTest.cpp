// Red-first renders: the bytes of the blue-first render, each pixel reversed, for every method of
// the table with each option it takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "pipeline/MethodCodes.h"
#include "pipeline/RedFirst.h"
#include "pipeline/RenderRows.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

// Works on its own copy, so the caller's picture can be rendered again. The whole height goes in
// as one call, and a refused render fails the test here instead of passing as unchanged bytes.
WorkImage Rendered(const pipeline::RenderSpec& renderSpec, WorkImage image) {
    pipeline::RenderRows render(renderSpec, image.width, image.height,
                                pipeline::RenderRows::kWholePicture);
    EXPECT_EQ(render.Rows(image.data(), image.height), pipeline::Applied::kRan);
    return image;
}

// Swaps the first and third byte of each three-byte pixel and leaves the middle one: 10, 20, 30
// becomes 30, 20, 10. Applied twice it gives the picture back.
WorkImage Reversed(WorkImage image) {
    for (std::size_t i = 0; i < image.bytes.size(); i += 3)
        std::swap(image.bytes[i], image.bytes[i + 2]);
    return image;
}

// The render with option on (a flag set, a strength below full).
pipeline::RenderSpec With(pipeline::RenderSpec renderSpec, pipeline::MethodOption option) {
    switch (option) {
        case pipeline::MethodOption::kLuma:
            renderSpec.options.luma = true;
            break;
        case pipeline::MethodOption::kStrength:
            renderSpec.options.strength = 60;
            break;
        case pipeline::MethodOption::kLinear:
            renderSpec.options.linear = true;
            break;
        case pipeline::MethodOption::kDevice:
            // This flag sits on the spec itself, not among its options.
            renderSpec.device = true;
            break;
        case pipeline::MethodOption::kSerpentine:
            renderSpec.options.serpentine = true;
            break;
    }
    return renderSpec;
}

TEST(RedFirstTest, EveryRenderButTheLumaGraysHasTheReversedBytes) {
    const WorkImage picture = testing_support::Awkward(41, 29);
    ASSERT_FALSE(testing_support::PaletteFor(pipeline::Methods().back())->device.empty());
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        pipeline::RenderSpec plain =
            testing_support::WithPalette({&m, m.TakesLevelCount() ? 6 : 0});
        std::vector<std::pair<std::string, pipeline::RenderSpec>> renders = {{"plain", plain}};
        plain.gray = true;
        renders.push_back({"gray", plain});
        // Gray goes off again before the options are added, since With copies plain: each option
        // is then rendered alone, not on top of the gray pass.
        plain.gray = false;
        for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
            if (m.Takes(option.option))
                renders.push_back({std::string(option.name), With(plain, option.option)});
        for (const auto& [name, renderSpec] : renders) {
            const std::optional<pipeline::RenderSpec> redFirst = pipeline::RedFirst(renderSpec);
            // Luma weighs red by 77 and blue by 29, so pure red gives 77 but would give 29 with
            // its ends swapped. Such a spec must therefore have no red-first form.
            const bool luma = pipeline::OptionsTaken(m, renderSpec.options).luma;
            ASSERT_EQ(redFirst.has_value(), !luma) << m.function << " " << name;
            if (luma) continue;
            // The assertion above ends the test on a mismatch, so redFirst holds a value here. One
            // side reverses the input, the other the output.
            EXPECT_EQ(Rendered(*redFirst, Reversed(picture)).bytes,
                      Reversed(Rendered(renderSpec, picture)).bytes)
                << m.function << " " << name;
        }
    }
}

}  // namespace
