// What one render runs: the method, its count or palette, the gray choice and the method's
// options. The dialog, the command line and the grid each describe their renders so, and every
// path that renders reads only this.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/MethodOptions.h"
#include "pipeline/MethodCodes.h"

namespace pipeline {

struct RenderSpec {
    const MethodInfo* method = nullptr;  // none: the gray pass alone, when asked
    std::int32_t levelCount = 0;         // read only by a method that takes a level count
    bool gray = false;                   // the gray pass before the method
    halftone::MethodOptions options{};   // read only by a method that takes them
    // Read only by a palette method: its palette, and whether to write its device colours.
    std::shared_ptr<const halftone::Palette> palette = nullptr;
    bool device = false;
    friend bool operator==(const RenderSpec&, const RenderSpec&) = default;
};

}  // namespace pipeline
