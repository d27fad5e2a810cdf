// A file's bytes through the entry point, as the work image the methods would get.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "image/MyDIB.h"
#include "tests/support/TestPictures.h"

namespace testing_support {

struct ReadBack {
    image::LoadError error;
    bool hasRows = false;  // whether the object kept rows (never after a failure)
    WorkImage work;
};

ReadBack ReadPicture(const std::vector<std::uint8_t>& bytes);

// Pixels of a picture in raster order, for compact expectations.
std::vector<Bgr> Pixels(const WorkImage& image);

// Pixels print as (b,g,r) in failure messages.
void PrintTo(const Bgr& pixel, std::ostream* out);

}  // namespace testing_support
