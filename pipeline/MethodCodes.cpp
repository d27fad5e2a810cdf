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
    {30, "FloydSteinbergMono", "Quenby FS", false},
    {31, "SierraMono", "Quenby Sierra", false},
    {32, "SierraLiteMono", "Quenby Sierra L", false},
    {100, "OrderedRgbN", "Bayer RGB N", true},
    {101, "OrderedRgb3Bit", "Bayer RGB 3bit", false},
    {102, "OrderedRgb6Bit", "Bayer RGB 6bit", false},
    {103, "OrderedRgb9Bit", "Bayer RGB 9bit", false},
    {104, "OrderedRgb12Bit", "Bayer RGB 12bit", false},
    {105, "OrderedRgb15Bit", "Bayer RGB 15bit", false},
    {106, "OrderedRgb18Bit", "Bayer RGB 18bit", false},
    {200, "FloydSteinbergRgbN", "FS RGB N", true},
    {201, "FloydSteinbergRgb3Bit", "FS RGB 3bit", false},
    {202, "FloydSteinbergRgb6Bit", "FS RGB 6bit", false},
    {203, "FloydSteinbergRgb9Bit", "FS RGB 9bit", false},
    {204, "FloydSteinbergRgb12Bit", "FS RGB 12bit", false},
    {205, "FloydSteinbergRgb15Bit", "FS RGB 15bit", false},
    {206, "FloydSteinbergRgb18Bit", "FS RGB 18bit", false},
    {300, "SierraRgbN", "Sierra RGB N", true},
};

}  // namespace

std::span<const MethodInfo> Methods() {
    return kMethods;
}

const MethodInfo* FindMethod(int code) {
    const auto it = std::find_if(std::begin(kMethods), std::end(kMethods),
                                 [code](const MethodInfo& m) { return m.code == code; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

const MethodInfo* FindMethod(std::string_view functionName) {
    const auto it =
        std::find_if(std::begin(kMethods), std::end(kMethods),
                     [functionName](const MethodInfo& m) { return m.function == functionName; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

namespace {

Applied Ran(halftone::Diffusion outcome) {
    return outcome == halftone::Diffusion::kDone ? Applied::kRan : Applied::kNoMemory;
}

}  // namespace

Applied ApplyMethod(int code, std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const LevelCounts& levels, halftone::PlaneAllocator& planes) {
    using namespace halftone;
    switch (code) {
        case 2:
            OrderedMono2x2(work, width, height);
            return Applied::kRan;
        case 3:
            OrderedMono3x3(work, width, height);
            return Applied::kRan;
        case 4:
            OrderedMono4x4(work, width, height);
            return Applied::kRan;
        case 8:
            OrderedMono8x8(work, width, height);
            return Applied::kRan;
        case 16:
            OrderedMono16x16(work, width, height);
            return Applied::kRan;
        case 30:
            return Ran(FloydSteinbergMono(work, width, height, planes));
        case 31:
            return Ran(SierraMono(work, width, height, planes));
        case 32:
            return Ran(SierraLiteMono(work, width, height, planes));
        case 100:
            OrderedRgbN(work, width, height, levels.bayer);
            return Applied::kRan;
        case 101:
            OrderedRgb3Bit(work, width, height);
            return Applied::kRan;
        case 102:
            OrderedRgb6Bit(work, width, height);
            return Applied::kRan;
        case 103:
            OrderedRgb9Bit(work, width, height);
            return Applied::kRan;
        case 104:
            OrderedRgb12Bit(work, width, height);
            return Applied::kRan;
        case 105:
            OrderedRgb15Bit(work, width, height);
            return Applied::kRan;
        case 106:
            OrderedRgb18Bit(work, width, height);
            return Applied::kRan;
        case 200:
            return Ran(FloydSteinbergRgbN(work, width, height, levels.fs, planes));
        case 201:
            return Ran(FloydSteinbergRgb3Bit(work, width, height, planes));
        case 202:
            return Ran(FloydSteinbergRgb6Bit(work, width, height, planes));
        case 203:
            return Ran(FloydSteinbergRgb9Bit(work, width, height, planes));
        case 204:
            return Ran(FloydSteinbergRgb12Bit(work, width, height, planes));
        case 205:
            return Ran(FloydSteinbergRgb15Bit(work, width, height, planes));
        case 206:
            return Ran(FloydSteinbergRgb18Bit(work, width, height, planes));
        case 300:
            return Ran(SierraRgbN(work, width, height, levels.sierra, planes));
        default:
            return Applied::kNoMethod;
    }
}

std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height) {
    return "not enough memory for " + std::string(method) + " on " + std::to_string(width) + " x " +
           std::to_string(height);
}

}  // namespace pipeline
