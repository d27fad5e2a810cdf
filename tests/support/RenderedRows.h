// A work image rendered through the one render composition, as the CLI and the dialog render:
// the whole picture at once, or handed in bands of bandRows.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "pipeline/RenderRows.h"
#include "pipeline/RenderSpec.h"
#include "tests/support/TestPictures.h"

namespace testing_support {

inline WorkImage RenderedRows(const pipeline::RenderSpec& renderSpec, WorkImage image,
                              std::int32_t bandRows = pipeline::RenderRows::kWholePicture) {
    pipeline::RenderRows render(renderSpec, image.width, image.height, bandRows);
    EXPECT_EQ(render.Start(), pipeline::Applied::kRan);
    const std::int32_t band = bandRows == 0 ? image.height : bandRows;
    for (std::int32_t y = 0; y < image.height; y += band) {
        const std::int32_t rows = image.height - y < band ? image.height - y : band;
        EXPECT_EQ(render.Rows(image.data() + 3 * static_cast<std::size_t>(image.width) * y, rows),
                  pipeline::Applied::kRan);
    }
    return image;
}

}  // namespace testing_support
