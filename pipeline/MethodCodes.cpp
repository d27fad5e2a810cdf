// The method-code table and its dispatch.
#include "pipeline/MethodCodes.h"

#include <algorithm>

#include "halftone/Halftone.h"

namespace pipeline {
namespace {

constexpr MethodInfo kMethods[] = {
    {2, "OrderedMono2x2", "Quenby 2x2", false},
    {3, "OrderedMono3x3", "Quenby 3x3", false},
    {4, "OrderedMono4x4", "Quenby 4x4", false},
    {8, "OrderedMono8x8", "Quenby 8x8", false},
    {16, "OrderedMono16x16", "Quenby 16x16", false},
};

}  // namespace

std::span<const MethodInfo> Methods() { return kMethods; }

const MethodInfo* FindMethod(int code) {
    const auto it = std::find_if(std::begin(kMethods), std::end(kMethods),
                                 [code](const MethodInfo& m) { return m.code == code; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

const MethodInfo* FindMethod(std::string_view functionName) {
    const auto it = std::find_if(std::begin(kMethods), std::end(kMethods),
                                 [functionName](const MethodInfo& m) { return m.function == functionName; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

bool ApplyMethod(int code, std::uint8_t* work, std::int32_t width, std::int32_t height,
                 const LevelCounts& levels) {
    using namespace halftone;
    (void)levels;
    switch (code) {
        case 2: OrderedMono2x2(work, width, height); return true;
        case 3: OrderedMono3x3(work, width, height); return true;
        case 4: OrderedMono4x4(work, width, height); return true;
        case 8: OrderedMono8x8(work, width, height); return true;
        case 16: OrderedMono16x16(work, width, height); return true;
        default: return false;
    }
}

}  // namespace pipeline
