// The survey picks the form; the writers' line packers fill it.
#include "image/PackPicture.h"

#include "image/PackedForm.h"

namespace image {

surface::PackedPicture PackPicture(const std::uint8_t* work, std::int32_t width,
                                   std::int32_t height, parallel::ThreadPool* pool) {
    surface::PackedPicture packed;
    packed.width = width;
    packed.height = height;
    const std::size_t rowBytes = std::size_t(width) * 3;
    // The survey does not care which way up the rows are.
    const PictureColours colours = SurveyColours({width, height, rowBytes, work}, pool);
    // An empty palette without black and white means more than 256 colours. Only then does the
    // form read the channel values, so other pictures are spared this second pass over the pixels.
    ChannelValues seen{};
    if (!colours.blackAndWhite && colours.palette.empty())
        for (std::size_t i = 0; i < rowBytes * std::size_t(height); i += 3)
            for (int c = 0; c < 3; ++c) seen[c][work[i + c]] = 1;
    const PackedForm form(colours, seen);
    packed.depth = form.Depth();
    packed.palette = form.Palette();
    packed.channelValues = form.Channels();
    // At 24 bits the form is the work image's own layout, rows without padding, so one copy
    // replaces the packing by lines.
    if (packed.depth == 24) {
        packed.bytes.assign(work, work + rowBytes * std::size_t(height));
        return packed;
    }
    const std::size_t stride = packed.Stride();
    // Each packed line starts on a whole byte, Stride() apart, so the lines can be filled
    // independently.
    packed.bytes.resize(stride * std::size_t(height));
    for (std::int32_t y = 0; y < height; ++y)
        form.Pack(work + std::size_t(y) * rowBytes, width, packed.bytes.data() + y * stride);
    return packed;
}

}  // namespace image
