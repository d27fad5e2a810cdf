/*
 * Scales the part of a picture that PlanFor takes and sets it in a new picture of the frame's
 * size. AreaRows gets the taken rows one by one, and its callback copies each finished row into
 * place. A frame too large or a failed allocation returns before any row is read.
 */
#include "resize/ResizePicture.h"

#include <cstring>

#include "image/MyDIB.h"
#include "resize/AreaRows.h"

namespace resize {

image::DecodedPicture ResizePicture(const image::CMyDIB& picture, const Frame& frame) {
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    if (auto tooLarge = image::CheckPictureSize("--resize", static_cast<std::uint64_t>(frame.width),
                                                static_cast<std::uint64_t>(frame.height)))
        return image::DecodedPicture(*tooLarge);
    image::DecodedPicture out = image::DecodedPicture::Allocate(frame.width, frame.height);
    if (out.Failed()) return out;
    const Plan plan = PlanFor(width, height, frame);
    const std::size_t frameRow = 3 * static_cast<std::size_t>(frame.width);
    // Background shows only where a side falls short of the frame; otherwise the emitted rows
    // cover every pixel.
    if (plan.placed.width != frame.width || plan.placed.height != frame.height)
        for (std::int32_t y = 0; y < frame.height; ++y)
            std::memset(out.TopDownRow(y), kBackground, frameRow);
    AreaRows area(plan.taken.width, plan.taken.height, plan.placed.width, plan.placed.height);
    const std::size_t placedRow = 3 * static_cast<std::size_t>(plan.placed.width);
    const AreaRows::Emit emit = [&](const std::uint8_t* row) {
        // Push counts a row before it emits it, hence the - 1. With kFit, a 400 × 300 picture in
        // an 800 × 480 frame is placed 640 wide at x = 80, so its first row lands in row 0 from
        // byte 240.
        std::memcpy(out.TopDownRow(plan.placed.y + area.Emitted() - 1) +
                        3 * static_cast<std::size_t>(plan.placed.x),
                    row, placedRow);
    };
    const std::size_t stride = picture.GetStride();
    for (std::int32_t y = plan.taken.y; y < plan.taken.y + plan.taken.height; ++y) {
        // The stored rows run bottom line first.
        const std::uint8_t* row = picture.GetBits() +
                                  stride * static_cast<std::size_t>(height - 1 - y) +
                                  3 * static_cast<std::size_t>(plan.taken.x);
        area.Push(row, emit);
    }
    return out;
}

}  // namespace resize
