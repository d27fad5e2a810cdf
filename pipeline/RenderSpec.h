// What one render runs: the method, its count or palette and the gray choice. The dialog, the
// command line and the grid each describe their renders so, and every path that renders reads only
// this.
#pragma once

#include <cstdint>
#include <memory>

#include "pipeline/MethodCodes.h"

namespace pipeline {

struct RenderSpec {
    const MethodInfo* method = nullptr;  // none: the gray pass alone, when asked
    std::int32_t levelCount = 0;         // read only by a method that takes a level count
    bool gray = false;                   // the gray pass before the method
    // Read only by a palette method: its palette, and whether to write its device colours.
    std::shared_ptr<const halftone::Palette> palette = nullptr;
    bool device = false;
    friend bool operator==(const RenderSpec&, const RenderSpec&) = default;
};

}  // namespace pipeline
