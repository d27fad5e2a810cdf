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

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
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
// level count is read only by methods whose count means something, the options only by the
// methods that take them.
using WholePictureFunction = Applied (*)(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height, std::int32_t levelCount,
                                         const halftone::MethodOptions& options,
                                         halftone::PlaneAllocator& planes);

// A diffusion method's band stream (halftone/DiffusionStream.h); null when its rows cannot be had.
using BandStreamFactory = std::unique_ptr<halftone::DiffusionStream> (*)(
    std::int32_t width, std::int32_t height, std::int32_t levelCount,
    const halftone::MethodOptions& options, std::int32_t bandRows);

// An option a method may take (halftone::MethodOptions); a row's set lists those it runs.
enum class MethodOption : std::uint32_t {
    kLuma = 1u << 0,        // the luma gray of a black-and-white method
    kStrength = 1u << 1,    // the share of each error passed on, 0..100 %
    kLinear = 1u << 2,      // values and errors in linear light
    kDevice = 1u << 3,      // a palette method's device colours in place of its palette's
    kSerpentine = 1u << 4,  // odd rows scanned right to left with the filter mirrored
};

struct MethodOptionSet {
    std::uint32_t bits = 0;
    constexpr bool Has(MethodOption option) const {
        return (bits & static_cast<std::uint32_t>(option)) != 0;
    }
    friend constexpr MethodOptionSet operator|(MethodOptionSet a, MethodOption b) {
        return {a.bits | static_cast<std::uint32_t>(b)};
    }
};

// Every option, in the order lists and captions give them, with its command-line spelling.
struct MethodOptionName {
    MethodOption option;
    std::string_view name;  // "luma", "strength"
};
inline constexpr MethodOptionName kMethodOptionNames[] = {
    {MethodOption::kSerpentine, "serpentine"}, {MethodOption::kLuma, "luma"},
    {MethodOption::kLinear, "linear"},         {MethodOption::kStrength, "strength"},
    {MethodOption::kDevice, "device"},
};

// A palette method's whole-picture function and band stream: as above, with the palette and
// what to write for each index in place of a count.
using PaletteWholeFunction = Applied (*)(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height, const halftone::PaletteOutput& out,
                                         const halftone::MethodOptions& options,
                                         halftone::PlaneAllocator& planes);
using PaletteStreamFactory = std::unique_ptr<halftone::DiffusionStream> (*)(
    std::int32_t width, std::int32_t height, const halftone::PaletteOutput& out,
    const halftone::MethodOptions& options, std::int32_t bandRows);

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

// How a method that shares its errors tap by tap shares them.
enum class ShareRule {
    kOwn,         // not tap by tap (the threshold methods)
    kScaled,      // Floyd–Steinberg's accumulation: error × weight in 256ths of the denominator,
                  // an entry read once as entry >> 8
    kRounded,     // each share rounded down on its own: floor(error × weight / denominator)
    kConserving,  // the error-conserving rule, with the strength
};

// Rows that a band of every Bayer matrix's method may begin on: a multiple of 2, 3, 4, 8 and 16.
inline constexpr std::int32_t kMatrixTileRows = 48;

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
    // The filter of a diffusion method, as data, and how it shares its errors; no taps for a
    // threshold method.
    halftone::FilterTaps filter{};
    ShareRule shares = ShareRule::kOwn;
    // A threshold method's bands begin on multiples of this many rows, where its tiles begin.
    std::int32_t tileRows = kMatrixTileRows;
    MethodOptionSet takes{};  // the options it runs; it ignores every other
    // A palette method's functions, in place of wholePicture and bandStream; null for the others.
    PaletteWholeFunction paletteWhole = nullptr;
    PaletteStreamFactory paletteStream = nullptr;

    bool TakesLevelCount() const { return count == CountMeaning::kLevelsPerChannel; }
    bool NeedsPalette() const { return count == CountMeaning::kPalette; }
    bool Takes(MethodOption option) const { return takes.Has(option); }
    bool TakesStrength() const { return Takes(MethodOption::kStrength); }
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

// options with every option the method does not take at its default.
halftone::MethodOptions OptionsTaken(const MethodInfo& method,
                                     const halftone::MethodOptions& options);

// Whether the options a method takes (OptionsTaken) ask for the luma gray to be written into the
// picture before the method runs: on the 8-bit scale; in linear light the method takes the linear
// luma itself.
bool LumaFirst(const halftone::MethodOptions& taken);

// Runs method's whole-picture function on a work image (its level count read only when it takes
// one, its options only those it takes), the diffusion methods' error planes from planes.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount, std::uint8_t* work,
                    std::int32_t width, std::int32_t height,
                    halftone::PlaneAllocator& planes = halftone::SystemPlanes(),
                    const halftone::MethodOptions& options = {});

// Runs a palette method (null palette: nothing runs, kNoMethod), or any other as ApplyMethod
// with its options.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount,
                    const halftone::PaletteOutput& palette, std::uint8_t* work, std::int32_t width,
                    std::int32_t height,
                    halftone::PlaneAllocator& planes = halftone::SystemPlanes(),
                    const halftone::MethodOptions& options = {});

// A palette method's band stream (its paletteStream) with the options it takes: the serpentine
// scan of a diffusion runs on halftone/ScanDiffusion.h with the row's filter. Null without room
// for its rows; the palette must outlive it.
std::unique_ptr<halftone::DiffusionStream> PaletteStream(const MethodInfo& method,
                                                         std::int32_t width, std::int32_t height,
                                                         const halftone::PaletteOutput& palette,
                                                         const halftone::MethodOptions& options,
                                                         std::int32_t bandRows);

// What to tell the user when a method had no memory: "not enough memory for METHOD on W x H",
// with the method as the user named it (function name or caption).
std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height);

}  // namespace pipeline
