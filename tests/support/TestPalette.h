// The palette the tests that iterate the method table give a palette method: measured colours,
// whose box is smaller than the cube and whose order is not ascending, so that a palette method
// is tried where it differs most from the others.
#pragma once

#include <memory>

#include "halftone/BuiltInPalettes.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"

namespace testing_support {

inline std::shared_ptr<const halftone::Palette> PaletteFor(const pipeline::MethodInfo& method) {
    if (!method.NeedsPalette()) return nullptr;
    static const auto palette = std::make_shared<const halftone::Palette>(
        halftone::FindBuiltInPalette("acep7-measured")->palette);
    return palette;
}

// What ApplyMethod takes for the method: its palette, or none.
inline halftone::PaletteOutput OutputFor(const pipeline::MethodInfo& method) {
    return {PaletteFor(method).get(), false};
}

// The render with the method's palette, when it needs one.
inline pipeline::RenderSpec WithPalette(pipeline::RenderSpec renderSpec) {
    if (renderSpec.method) renderSpec.palette = PaletteFor(*renderSpec.method);
    return renderSpec;
}

}  // namespace testing_support
