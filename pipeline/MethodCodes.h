// Method codes: the facts about every method (code, function, caption, short name) and the one
// switch that runs a code's function.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "halftone/Halftone.h"

namespace pipeline {

struct MethodInfo {
    int code;
    std::string_view function;  // the method function's name
    std::string_view caption;   // the dialog's button caption, or the label of its level field
    bool takesLevelCount;       // codes 100, 200 and 300
    std::string_view name;      // short, lower case, fit for a file name: "fs-rgb-9bit"
    std::string_view outputs;   // one line: what comes out (levels per channel, colours, how)
    std::int32_t levels;        // output levels per channel; 0 for the level-count methods
};

// Output levels per channel of a method, run with levelCount N when it takes one: the values
// 0, S, 2S, ... N × S with S = 256 / N, cut to 255, are N + 1 distinct values, but 256 for
// N = 256, where the cut makes the top two meet.
std::int32_t LevelsPerChannel(const MethodInfo& method, std::int32_t levelCount);

// Every method, ordered by code.
std::span<const MethodInfo> Methods();

// The method of a code, or of a function name or short name; null when there is none.
const MethodInfo* FindMethod(int code);
const MethodInfo* FindMethod(std::string_view name);

// The level counts of the three level-count methods.
struct LevelCounts {
    std::int32_t bayer = 1;   // code 100
    std::int32_t fs = 1;      // code 200
    std::int32_t sierra = 1;  // code 300
};

// What ApplyMethod did.
enum class [[nodiscard]] Applied{
    kRan,       // the code's function ran
    kNoMethod,  // no function has this code; the image is unchanged
    kNoMemory,  // the function could not have its error planes; the image is unchanged
};

// Runs the function of code on a work image, with the matching level count for codes 100, 200
// and 300, and the diffusion methods' error planes from planes.
Applied ApplyMethod(int code, std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const LevelCounts& levels,
                    halftone::PlaneAllocator& planes = halftone::SystemPlanes());

// What to tell the user when a method had no memory: "not enough memory for METHOD on W x H",
// with the method as the user named it (function name or caption).
std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height);

}  // namespace pipeline
