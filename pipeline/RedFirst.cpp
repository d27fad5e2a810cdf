/*
 * Adapts a render to pixels with red and blue exchanged, by exchanging them in the palette too.
 */
#include "pipeline/RedFirst.h"

#include <memory>
#include <utility>

namespace pipeline {
namespace {

void Reverse(std::vector<halftone::Rgb>& colours) {
    for (halftone::Rgb& colour : colours) std::swap(colour.r, colour.b);
}

}  // namespace

std::optional<RenderSpec> RedFirst(const RenderSpec& renderSpec) {
    if (!renderSpec.method) return renderSpec;
    // Luma weighs red and blue differently, so exchanged channels would give another gray.
    if (OptionsTaken(*renderSpec.method, renderSpec.options).luma) return std::nullopt;
    if (!renderSpec.method->NeedsPalette() || !renderSpec.palette) return renderSpec;
    // The palette is shared and const, so a copy is changed.
    auto reversed = std::make_shared<halftone::Palette>(*renderSpec.palette);
    Reverse(reversed->colours);
    Reverse(reversed->device);
    RenderSpec redFirst = renderSpec;
    redFirst.palette = std::move(reversed);
    return redFirst;
}

}  // namespace pipeline
