// The method-code table and its dispatch.
#include "pipeline/MethodCodes.h"

#include <algorithm>

#include "halftone/Halftone.h"

namespace pipeline {
namespace {

// Keeps one row of facts per method and turns a code into a call of the matching halftone
// function. The lookups scan this table and hand out pointers into it, while ApplyMethod never
// reads it: its switch repeats the codes. A method therefore needs a row here and a case there
// under the same code. Rows stay in rising order of code, since Methods passes them on as they
// stand. A row that takes a level count has 0 as its levels, and LevelsPerChannel works the number
// out instead.
constexpr MethodInfo kMethods[] = {
    {2, "OrderedMono2x2", "Quenby 2x2", false, "bayer2",
     "black and white (2 colours), 2x2 threshold matrix", 2},
    {3, "OrderedMono3x3", "Quenby 3x3", false, "bayer3",
     "black and white (2 colours), 3x3 threshold matrix", 2},
    {4, "OrderedMono4x4", "Quenby 4x4", false, "bayer4",
     "black and white (2 colours), 4x4 threshold matrix", 2},
    {8, "OrderedMono8x8", "Quenby 8x8", false, "bayer8",
     "black and white (2 colours), 8x8 threshold matrix", 2},
    {16, "OrderedMono16x16", "Quenby 16x16", false, "bayer16",
     "black and white (2 colours), 16x16 threshold matrix", 2},
    {30, "FloydSteinbergMono", "Quenby FS", false, "fs",
     "black and white (2 colours), Floyd-Steinberg error diffusion", 2},
    {31, "SierraMono", "Quenby Sierra", false, "sierra",
     "black and white (2 colours), Sierra error diffusion", 2},
    {32, "SierraLiteMono", "Quenby Sierra L", false, "sierra-lite",
     "black and white (2 colours), Sierra Lite error diffusion", 2},
    {100, "OrderedRgbN", "Bayer RGB N", true, "bayer-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), 16x16 threshold matrix per channel", 0},
    {101, "OrderedRgb3Bit", "Bayer RGB 3bit", false, "bayer-rgb-3bit",
     "2 levels per channel, 8 colours, 16x16 threshold matrix per channel", 2},
    {102, "OrderedRgb6Bit", "Bayer RGB 6bit", false, "bayer-rgb-6bit",
     "4 levels per channel, 64 colours, 16x16 threshold matrix per channel", 4},
    {103, "OrderedRgb9Bit", "Bayer RGB 9bit", false, "bayer-rgb-9bit",
     "8 levels per channel, 512 colours, 16x16 threshold matrix per channel", 8},
    {104, "OrderedRgb12Bit", "Bayer RGB 12bit", false, "bayer-rgb-12bit",
     "16 levels per channel, 4096 colours, 16x16 threshold matrix per channel", 16},
    {105, "OrderedRgb15Bit", "Bayer RGB 15bit", false, "bayer-rgb-15bit",
     "32 levels per channel, 32768 colours, 16x16 threshold matrix per channel", 32},
    {106, "OrderedRgb18Bit", "Bayer RGB 18bit", false, "bayer-rgb-18bit",
     "64 levels per channel, 262144 colours, 16x16 threshold matrix per channel", 64},
    {200, "FloydSteinbergRgbN", "FS RGB N", true, "fs-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Floyd-Steinberg per channel", 0},
    {201, "FloydSteinbergRgb3Bit", "FS RGB 3bit", false, "fs-rgb-3bit",
     "2 levels per channel, 8 colours, Floyd-Steinberg per channel", 2},
    {202, "FloydSteinbergRgb6Bit", "FS RGB 6bit", false, "fs-rgb-6bit",
     "4 levels per channel, 64 colours, Floyd-Steinberg per channel", 4},
    {203, "FloydSteinbergRgb9Bit", "FS RGB 9bit", false, "fs-rgb-9bit",
     "8 levels per channel, 512 colours, Floyd-Steinberg per channel", 8},
    {204, "FloydSteinbergRgb12Bit", "FS RGB 12bit", false, "fs-rgb-12bit",
     "16 levels per channel, 4096 colours, Floyd-Steinberg per channel", 16},
    {205, "FloydSteinbergRgb15Bit", "FS RGB 15bit", false, "fs-rgb-15bit",
     "32 levels per channel, 32768 colours, Floyd-Steinberg per channel", 32},
    {206, "FloydSteinbergRgb18Bit", "FS RGB 18bit", false, "fs-rgb-18bit",
     "64 levels per channel, 262144 colours, Floyd-Steinberg per channel", 64},
    {300, "SierraRgbN", "Sierra RGB N", true, "sierra-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Sierra per channel", 0},
};

}  // namespace

std::span<const MethodInfo> Methods() {
    // The span views the static table itself, so it and its elements stay valid for the whole run
    // of the program.
    return kMethods;
}

// No two rows share a code, so the first match is the only one. An unlisted code such as 5 gives
// null, which callers must check before use.
const MethodInfo* FindMethod(int code) {
    const auto it = std::find_if(std::begin(kMethods), std::end(kMethods),
                                 [code](const MethodInfo& m) { return m.code == code; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

// Compares whole strings, and case counts. Both "FloydSteinbergRgb9Bit" and "fs-rgb-9bit" find
// code 203, but the caption "FS RGB 9bit" finds nothing, because captions are not searched.
const MethodInfo* FindMethod(std::string_view name) {
    const auto it =
        std::find_if(std::begin(kMethods), std::end(kMethods),
                     [name](const MethodInfo& m) { return m.function == name || m.name == name; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

std::int32_t LevelsPerChannel(const MethodInfo& method, std::int32_t levelCount) {
    // A method with a fixed palette ignores levelCount: code 203 answers 8 whatever is passed.
    if (!method.takesLevelCount) return method.levels;
    // N = 1 gives 2 levels and N = 255 gives 256; N = 256 would give 257, more than a byte can
    // hold, and is cut to 256. The braces give both arguments of std::min the same type, which its
    // template needs.
    return std::min(levelCount + 1, std::int32_t{256});
}

namespace {

// Any outcome other than kDone counts as lack of memory, so a further Diffusion value would be
// reported that way too unless it is handled here.
Applied Ran(halftone::Diffusion outcome) {
    return outcome == halftone::Diffusion::kDone ? Applied::kRan : Applied::kNoMemory;
}

}  // namespace

// The level counts go to the methods as given; cutting them to the accepted range is the caller's
// part, done for a display by DisplayedSettings. Only the diffusion cases use planes, so only they
// can return kNoMemory.
Applied ApplyMethod(int code, std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const LevelCounts& levels, halftone::PlaneAllocator& planes) {
    using namespace halftone;
    // These codes must keep in step with kMethods. A row without a case here would be found by
    // FindMethod and yet come back as kNoMethod.
    switch (code) {
        // For codes 2 to 16 the code is the side of the threshold matrix: 8 runs the 8 x 8 one.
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
        // From here to 32 the methods spread errors and need planes for them, so their outcome is
        // passed through Ran instead of being taken as done.
        case 30:
            return Ran(FloydSteinbergMono(work, width, height, planes));
        case 31:
            return Ran(SierraMono(work, width, height, planes));
        case 32:
            return Ran(SierraLiteMono(work, width, height, planes));
        // With N = 4 the step is 256 / 4 = 64 and the outputs are 0, 64, 128, 192 and 255, the 5
        // levels that LevelsPerChannel reports.
        case 100:
            OrderedRgbN(work, width, height, levels.bayer);
            return Applied::kRan;
        // From 101 to 106 the last digit is the number of bits per channel: 103 has 3 bits, so 8
        // levels per channel and 8 x 8 x 8 = 512 colours. Codes 201 to 206 follow the same
        // pattern.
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
        // Each level-count method reads its own field, so changing the count for one leaves the
        // other two as they were.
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
        // ProcessPicture still copies the work image back after this result, so the picture then
        // shows the gray pass if one was asked for, and otherwise no change.
        default:
            return Applied::kNoMethod;
    }
}

std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height) {
    // The view is copied into a std::string first, because a literal and a string_view cannot be
    // joined with +.
    return "not enough memory for " + std::string(method) + " on " + std::to_string(width) + " x " +
           std::to_string(height);
}

}  // namespace pipeline
