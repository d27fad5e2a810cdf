// The method table: every method's facts (code, names, caption, kind, what its count means, its
// dialog button) and what runs it (its whole-picture function and its band stream). Everything
// that lists, runs or describes methods reads this table; nothing else names codes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/PaletteMethods.h"

namespace pipeline {

// What running a method did.
enum class [[nodiscard]] Applied{
    kRan,       // the method ran
    kNoMethod,  // there was no method to run; the image is unchanged
    kNoMemory,  // the method could not have its error planes; the image is unchanged
};

enum class MethodKind {
    kThreshold,  // each pixel on its own: any rows may be run apart
    kDiffusion,  // errors flow down the rows: a band needs the error rows of the band above
};

// What the count a render carries means to a method.
enum class CountMeaning {
    kNone,              // the method takes no count
    kLevelsPerChannel,  // the level count N: the values 0, S, ... N × S, S = 256 / N, per channel
    kPalette,           // no count: the render's palette, which the method needs
};

// A method's whole-picture function: rewrites a work image (halftone/Halftone.h) in place. The
// level count is read only by methods whose count means something.
using WholePictureFunction = Applied (*)(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height, std::int32_t levelCount,
                                         halftone::PlaneAllocator& planes);

// A diffusion method's band stream (halftone/DiffusionStream.h); null when its rows cannot be had.
using BandStreamFactory = std::unique_ptr<halftone::DiffusionStream> (*)(std::int32_t width,
                                                                         std::int32_t height,
                                                                         std::int32_t levelCount,
                                                                         std::int32_t bandRows);

// A palette method's whole-picture function and band stream: as above, with the palette and
// what to write for each index in place of a count.
using PaletteWholeFunction = Applied (*)(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height, const halftone::PaletteOutput& out,
                                         halftone::PlaneAllocator& planes);
using PaletteStreamFactory = std::unique_ptr<halftone::DiffusionStream> (*)(
    std::int32_t width, std::int32_t height, const halftone::PaletteOutput& out,
    std::int32_t bandRows);

// What comes out: black and white (the same value in every channel), or per channel.
enum class OutputKind { kBlackAndWhite, kPerChannel };

// The values one channel of the method's output can take with a level count, ascending; empty
// for a level count the method refuses (it then leaves the picture as it was).
using ChannelValuesFunction = std::vector<std::uint8_t> (*)(std::int32_t levelCount);

// Where a method's button sits in the dialog, in dialog units; id 0 for a method without one.
struct DialogButtonPlace {
    int id = 0;
    int tabOrder = 0;  // among the method buttons, from 0
    int x = 0, y = 0;
};

struct MethodInfo {
    int code;
    std::string_view function;     // the method function's name
    std::string_view caption;      // the dialog's button caption, or the label of its count field
    std::string_view name;         // short, lower case, fit for a file name: "fs-rgb-9bit"
    std::string_view description;  // one line: what comes out (values per channel, colours, how)
    MethodKind kind;
    CountMeaning count;
    std::int32_t fixedValuesPerChannel;  // output values per channel when the method takes no count
    OutputKind output;
    ChannelValuesFunction channelValues;
    WholePictureFunction wholePicture;
    BandStreamFactory bandStream;  // null for the threshold methods
    DialogButtonPlace button;
    // A palette method's functions, in place of wholePicture and bandStream; null for the others.
    PaletteWholeFunction paletteWhole = nullptr;
    PaletteStreamFactory paletteStream = nullptr;

    bool TakesLevelCount() const { return count == CountMeaning::kLevelsPerChannel; }
    bool NeedsPalette() const { return count == CountMeaning::kPalette; }
    bool Diffuses() const { return kind == MethodKind::kDiffusion; }
};

// Output values per channel of a method run with levelCount N when it takes one: the values
// 0, S, 2S, ... N × S with S = 256 / N, cut to 255, are N + 1 distinct values, but 256 for
// N = 256, where the cut makes the top two meet.
std::int32_t ValuesPerChannel(const MethodInfo& method, std::int32_t levelCount);

// Every method, ordered by code.
std::span<const MethodInfo> Methods();

// The method of a code, or of a function name or short name; null when there is none.
const MethodInfo* FindMethod(int code);
const MethodInfo* FindMethod(std::string_view name);

// Runs method's whole-picture function on a work image (its level count read only when it takes
// one), the diffusion methods' error planes from planes.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount, std::uint8_t* work,
                    std::int32_t width, std::int32_t height,
                    halftone::PlaneAllocator& planes = halftone::SystemPlanes());

// Runs a palette method (null palette: nothing runs, kNoMethod), or any other as ApplyMethod.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount,
                    const halftone::PaletteOutput& palette, std::uint8_t* work, std::int32_t width,
                    std::int32_t height,
                    halftone::PlaneAllocator& planes = halftone::SystemPlanes());

// What to tell the user when a method had no memory: "not enough memory for METHOD on W x H",
// with the method as the user named it (function name or caption).
std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height);

}  // namespace pipeline
