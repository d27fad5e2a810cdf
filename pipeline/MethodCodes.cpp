// The method table. Each row's functions are the halftone functions behind one uniform signature,
// so that running or streaming a method is a call through its row.
#include "pipeline/MethodCodes.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "halftone/BlueNoiseMask.h"
#include "halftone/ConservingMethods.h"
#include "halftone/Palettes.h"
#include "halftone/ScanDiffusion.h"
#include "pipeline/LumaGray.h"

namespace pipeline {
namespace {

using halftone::Diffusion;
using halftone::MethodOptions;
using halftone::PlaneAllocator;
using W = std::uint8_t*;
using I = std::int32_t;

// Narrows a diffusion's outcome to what a row may report: kDone is a run, and every other outcome
// is passed on as kNoMemory.
Applied Ran(Diffusion outcome) {
    return outcome == Diffusion::kDone ? Applied::kRan : Applied::kNoMemory;
}

// The function is a template argument, so each instantiation is a plain function with its own
// address and can stand in the constexpr table without carrying state. The unnamed parameters are
// the level count, the options and the planes, which F does not take.
template <void (*F)(W, I, I)>
Applied Threshold(W work, I width, I height, I, const MethodOptions&, PlaneAllocator&) {
    F(work, width, height);
    // F returns nothing, so a row built on this wrapper has no failure to report.
    return Applied::kRan;
}

// For the threshold rows with a free level count, OrderedRgbN and BlueNoiseRgbN. The count goes to
// F as it came, so the caller has to bring it into range first.
template <void (*F)(W, I, I, I)>
Applied ThresholdN(W work, I width, I height, I levelCount, const MethodOptions&, PlaneAllocator&) {
    F(work, width, height, levelCount);
    return Applied::kRan;
}

template <Diffusion (*F)(W, I, I, PlaneAllocator&)>
Applied Diffuse(W work, I width, I height, I, const MethodOptions&, PlaneAllocator& planes) {
    return Ran(F(work, width, height, planes));
}

template <Diffusion (*F)(W, I, I, I, PlaneAllocator&)>
Applied DiffuseN(W work, I width, I height, I levelCount, const MethodOptions&,
                 PlaneAllocator& planes) {
    return Ran(F(work, width, height, levelCount, planes));
}

// The methods that take options.
template <Diffusion (*F)(W, I, I, const MethodOptions&, PlaneAllocator&)>
Applied DiffuseWith(W work, I width, I height, I, const MethodOptions& options,
                    PlaneAllocator& planes) {
    // The level count is dropped, because the rows that use this wrapper have a fixed number of
    // values. Called through ApplyMethod, the options have already been cut to those the row
    // lists.
    return Ran(F(work, width, height, options, planes));
}

// The counterpart for the diffusion rows with a free level count, which hand F both the count and
// the options.
template <Diffusion (*F)(W, I, I, I, const MethodOptions&, PlaneAllocator&)>
Applied DiffuseNWith(W work, I width, I height, I levelCount, const MethodOptions& options,
                     PlaneAllocator& planes) {
    return Ran(F(work, width, height, levelCount, options, planes));
}

using Stream = std::unique_ptr<halftone::DiffusionStream>;
using Out = const halftone::PaletteOutput&;

// The options stop here. The two rows that use this wrapper, the matrix and the blue-noise offset,
// list only kDevice, and OptionsTaken copies no field for that one.
template <void (*F)(W, I, I, Out)>
Applied ThresholdPalette(W work, I width, I height, Out out, const MethodOptions&,
                         PlaneAllocator&) {
    F(work, width, height, out);
    return Applied::kRan;
}

// For NearestPalette alone, which needs the options because its row also lists linear light.
template <void (*F)(W, I, I, Out, const MethodOptions&)>
Applied ThresholdPaletteWith(W work, I width, I height, Out out, const MethodOptions& options,
                             PlaneAllocator&) {
    F(work, width, height, out, options);
    return Applied::kRan;
}

// ApplyMethod reaches this wrapper only with the serpentine scan off; with it on, the row's filter
// goes to ScanDiffuse instead and F is not called.
template <Diffusion (*F)(W, I, I, Out, const MethodOptions&, PlaneAllocator&)>
Applied DiffusePalette(W work, I width, I height, Out out, const MethodOptions& options,
                       PlaneAllocator& planes) {
    return Ran(F(work, width, height, out, options, planes));
}

// Makes the banded form of a palette diffusion. PaletteStream comes here only for a scan that is
// not serpentine, and only on this way does bandRows have an effect.
template <Stream (*F)(I, I, Out, const MethodOptions&, I)>
Stream StreamedPalette(I width, I height, Out out, const MethodOptions& options, I bandRows) {
    return F(width, height, out, options, bandRows);
}

// A palette method refuses to run without its palette.
Applied NeedsPalette(W, I, I, I, const MethodOptions&, PlaneAllocator&) {
    // Stands in the whole-picture column of every palette row, so a call through the overload
    // without a palette gets an answer instead of a null pointer. The picture and the planes are
    // left untouched.
    return Applied::kNoMethod;
}

template <Stream (*F)(I, I, I)>
Stream Streamed(I width, I height, I, const MethodOptions&, I bandRows) {
    return F(width, height, bandRows);
}

template <Stream (*F)(I, I, I, I)>
Stream StreamedN(I width, I height, I levelCount, const MethodOptions&, I bandRows) {
    return F(width, height, levelCount, bandRows);
}

// The streaming partner of DiffuseWith: a row names the same method in both columns, and the
// unused level count is dropped here too.
template <Stream (*F)(I, I, const MethodOptions&, I)>
Stream StreamedWith(I width, I height, I, const MethodOptions& options, I bandRows) {
    return F(width, height, options, bandRows);
}

// The streaming partner of DiffuseNWith. Both must be given the same count and options if a
// streamed picture is to follow the same rule as a whole one.
template <Stream (*F)(I, I, I, const MethodOptions&, I)>
Stream StreamedNWith(I width, I height, I levelCount, const MethodOptions& options, I bandRows) {
    return F(width, height, levelCount, options, bandRows);
}

// The values a channel can take, by each method's rule (halftone/).
std::vector<std::uint8_t> BlackAndWhite(I) {
    // The count is ignored. The per-channel rows with 2 levels use this list as well, since each
    // of their channels is either 0 or 255.
    return {0, 255};
}

// The N-level ladder: k × 256 / N for k = 0..N, cut to 255.
std::vector<std::uint8_t> Ladder(I levelCount) {
    const std::optional<halftone::LevelLadder> ladder = halftone::LadderOf(levelCount);
    // A count for which there is no ladder gives an empty list, so a caller must not take a first
    // or last value for granted.
    if (!ladder) return {};
    std::vector<std::uint8_t> values;
    // The end is inclusive, which makes N + 1 values out of N steps. For N = 4 the step is 64 and
    // the list is 0, 64, 128, 192 and 255, the last one cut down from 256.
    for (I k = 0; k <= ladder->levelCount; ++k)
        values.push_back(static_cast<std::uint8_t>(std::min(k * ladder->step, 255)));
    // The cut can make the last two values equal: for N = 256 the step is 1, so k = 255 gives 255
    // and k = 256 is cut to 255 too. The values rise, so equal ones are neighbours, and
    // std::unique removes only neighbours.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The ordered methods' fixed counts: q × (255 / (count − 1)) for q = 0..count − 1, which stops
// short of 255 where the step does not divide it.
template <I kCount>
std::vector<std::uint8_t> Steps(I) {
    std::vector<std::uint8_t> values;
    // The inner division is done first and in integers. Four values step by 85 and end on 255, but
    // eight step by 36 and end on 252, and 32 step by 8 and end on 248. A kCount of 1 would divide
    // by zero.
    for (I q = 0; q < kCount; ++q)
        values.push_back(static_cast<std::uint8_t>(q * (255 / (kCount - 1))));
    return values;
}

// The diffusion methods' tables.
template <const auto& kTable>
std::vector<std::uint8_t> Table(I) {
    // The table comes in as a reference, so it keeps its array type and std::begin and std::end
    // find its bounds. Its values are listed as they stand, with no even spacing assumed.
    return {std::begin(kTable), std::end(kTable)};
}

// Short names that keep a table row readable. A threshold row has no stream function, while every
// diffusion row has one, in the palette column if it is a palette method.
constexpr auto kThreshold = MethodKind::kThreshold;
constexpr auto kDiffusion = MethodKind::kDiffusion;
// For rows whose number of values is fixed; the level count a caller passes has no effect on them.
constexpr auto kNoCount = CountMeaning::kNone;
constexpr auto kBw = OutputKind::kBlackAndWhite;
constexpr auto kRgb = OutputKind::kPerChannel;
// Rows with this meaning carry 0 as their fixed number of values, because the number follows from
// the count at run time.
constexpr auto kLevels = CountMeaning::kLevelsPerChannel;
// The three rules differ in how an error is divided among the neighbours, so the rule belongs to
// the method and not to its filter: Floyd-Steinberg appears in the table with all three.
constexpr auto kScaledShares = ShareRule::kScaled;
constexpr auto kRoundedShares = ShareRule::kRounded;
constexpr auto kConservingShares = ShareRule::kConserving;
// Stands in the column where the matrix methods have kMatrixTileRows, so each blue-noise row must
// name it explicitly.
constexpr std::int32_t kBlueNoiseRows = halftone::kBlueNoiseSize;

// The sets are built up from an empty one with the | operator. OptionsTaken reads them, so an
// option missing from a row's set never reaches its method.
constexpr MethodOptionSet kLuma = MethodOptionSet{} | MethodOption::kLuma;
// Every diffusion method takes the serpentine scan; linear light all but the table functions.
constexpr MethodOptionSet kSerpentine = MethodOptionSet{} | MethodOption::kSerpentine;
// Contains the serpentine scan as well as linear light, and so do the sets built on it below.
constexpr MethodOptionSet kLinear = kSerpentine | MethodOption::kLinear;
constexpr MethodOptionSet kLinearLuma = kLinear | MethodOption::kLuma;
// In the table, the sets with strength go only to rows with the error-conserving shares.
constexpr MethodOptionSet kStrength = kLinear | MethodOption::kStrength;
constexpr MethodOptionSet kStrengthLuma = kStrength | MethodOption::kLuma;
// Every palette method writes device colours when asked; the nearest colour takes linear light,
// the diffusions linear light and the strength.
constexpr MethodOptionSet kDevice = MethodOptionSet{} | MethodOption::kDevice;
// Built from kDevice and not from kLinear, so it leaves out the serpentine scan: the
// nearest-colour method passes no error on, and a scan direction would mean nothing to it.
constexpr MethodOptionSet kLinearDevice = kDevice | MethodOption::kLinear;
// Holds four options: serpentine, linear light, strength and device colours. It is the set of
// every palette diffusion.
constexpr MethodOptionSet kStrengthDevice = kStrength | MethodOption::kDevice;

// Neither a free count nor a fixed one: the rows with this meaning also carry 0 as their fixed
// number of values.
constexpr auto kPalette = CountMeaning::kPalette;

// A palette method's channel values are its palette's, known only with the palette.
std::vector<std::uint8_t> FromPalette(I) {
    // An empty list here says that the row alone cannot tell, and not that a channel has no
    // values.
    return {};
}

// clang-format off
constexpr MethodInfo kMethods[] = {
    {2, "OrderedMono2x2", "Quenby 2x2", "bayer2",
     "black and white (2 colours), 2x2 threshold matrix",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::OrderedMono2x2>, nullptr, {1005, 7, 666, 71}, {}, ShareRule::kOwn, kMatrixTileRows, kLuma},
    {3, "OrderedMono3x3", "Quenby 3x3", "bayer3",
     "black and white (2 colours), 3x3 threshold matrix",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::OrderedMono3x3>, nullptr, {1004, 6, 666, 55}, {}, ShareRule::kOwn, kMatrixTileRows, kLuma},
    {4, "OrderedMono4x4", "Quenby 4x4", "bayer4",
     "black and white (2 colours), 4x4 threshold matrix",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::OrderedMono4x4>, nullptr, {1003, 5, 666, 39}, {}, ShareRule::kOwn, kMatrixTileRows, kLuma},
    {8, "OrderedMono8x8", "Quenby 8x8", "bayer8",
     "black and white (2 colours), 8x8 threshold matrix",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::OrderedMono8x8>, nullptr, {1002, 4, 666, 23}, {}, ShareRule::kOwn, kMatrixTileRows, kLuma},
    {16, "OrderedMono16x16", "Quenby 16x16", "bayer16",
     "black and white (2 colours), 16x16 threshold matrix",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::OrderedMono16x16>, nullptr, {1006, 3, 666, 7}, {}, ShareRule::kOwn, kMatrixTileRows, kLuma},
    {30, "FloydSteinbergMono", "Quenby FS", "fs",
     "black and white (2 colours), Floyd-Steinberg error diffusion",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::FloydSteinbergMono>,
     StreamedWith<halftone::StreamFloydSteinbergMono>, {1013, 0, 605, 7}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kLinearLuma},
    {31, "SierraMono", "Quenby Sierra", "sierra",
     "black and white (2 colours), Sierra error diffusion",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::SierraMono>,
     StreamedWith<halftone::StreamSierraMono>, {1021, 1, 605, 23}, halftone::kSierra.Taps(), kRoundedShares, kMatrixTileRows, kLinearLuma},
    {32, "SierraLiteMono", "Quenby Sierra L", "sierra-lite",
     "black and white (2 colours), Sierra Lite error diffusion",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::SierraLiteMono>,
     StreamedWith<halftone::StreamSierraLiteMono>, {1022, 2, 605, 39}, halftone::kSierraLite.Taps(), kRoundedShares, kMatrixTileRows, kLinearLuma},
    {33, "JarvisJudiceNinkeMono", "Quenby JJN", "jjn",
     "black and white (2 colours), Jarvis-Judice-Ninke error diffusion, error conserving",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::JarvisJudiceNinkeMono>,
     StreamedWith<halftone::StreamJarvisJudiceNinkeMono>, {}, halftone::kJarvisJudiceNinke.Taps(), kConservingShares, kMatrixTileRows, kStrengthLuma},
    {34, "StuckiMono", "Quenby Stucki", "stucki",
     "black and white (2 colours), Stucki error diffusion, error conserving",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::StuckiMono>,
     StreamedWith<halftone::StreamStuckiMono>, {}, halftone::kStucki.Taps(), kConservingShares, kMatrixTileRows, kStrengthLuma},
    {35, "BurkesMono", "Quenby Burkes", "burkes",
     "black and white (2 colours), Burkes error diffusion, error conserving",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::BurkesMono>,
     StreamedWith<halftone::StreamBurkesMono>, {}, halftone::kBurkes.Taps(), kConservingShares, kMatrixTileRows, kStrengthLuma},
    {36, "AtkinsonMono", "Quenby Atkinson", "atkinson",
     "black and white (2 colours), Atkinson (6/8 of each error passed on) error diffusion, error conserving",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::AtkinsonMono>,
     StreamedWith<halftone::StreamAtkinsonMono>, {}, halftone::kAtkinson.Taps(), kConservingShares, kMatrixTileRows, kStrengthLuma},
    {37, "TwoRowSierraMono", "Quenby Sierra 2", "sierra2",
     "black and white (2 colours), two-row Sierra error diffusion, error conserving",
     kDiffusion, kNoCount, 2, kBw, BlackAndWhite, DiffuseWith<halftone::TwoRowSierraMono>,
     StreamedWith<halftone::StreamTwoRowSierraMono>, {}, halftone::kTwoRowSierra.Taps(), kConservingShares, kMatrixTileRows, kStrengthLuma},
    {64, "BlueNoiseMono", "Blue noise", "blue-noise",
     "black and white (2 colours), 64x64 blue-noise threshold mask",
     kThreshold, kNoCount, 2, kBw, BlackAndWhite, Threshold<halftone::BlueNoiseMono>, nullptr, {}, {}, ShareRule::kOwn, kBlueNoiseRows, kLuma},
    {100, "OrderedRgbN", "Bayer RGB N", "bayer-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), 16x16 threshold matrix per channel",
     kThreshold, kLevels, 0, kRgb, Ladder, ThresholdN<halftone::OrderedRgbN>, nullptr, {}},
    {101, "OrderedRgb3Bit", "Bayer RGB 3bit", "bayer-rgb-3bit",
     "2 levels per channel, 8 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 2, kRgb, BlackAndWhite, Threshold<halftone::OrderedRgb3Bit>, nullptr, {1007, 14, 666, 93}},
    {102, "OrderedRgb6Bit", "Bayer RGB 6bit", "bayer-rgb-6bit",
     "4 levels per channel, 64 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 4, kRgb, Steps<4>, Threshold<halftone::OrderedRgb6Bit>, nullptr, {1008, 15, 666, 110}},
    {103, "OrderedRgb9Bit", "Bayer RGB 9bit", "bayer-rgb-9bit",
     "8 levels per channel, 512 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 8, kRgb, Steps<8>, Threshold<halftone::OrderedRgb9Bit>, nullptr, {1009, 16, 666, 127}},
    {104, "OrderedRgb12Bit", "Bayer RGB 12bit", "bayer-rgb-12bit",
     "16 levels per channel, 4096 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 16, kRgb, Steps<16>, Threshold<halftone::OrderedRgb12Bit>, nullptr, {1010, 17, 666, 144}},
    {105, "OrderedRgb15Bit", "Bayer RGB 15bit", "bayer-rgb-15bit",
     "32 levels per channel, 32768 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 32, kRgb, Steps<32>, Threshold<halftone::OrderedRgb15Bit>, nullptr, {1011, 18, 666, 161}},
    {106, "OrderedRgb18Bit", "Bayer RGB 18bit", "bayer-rgb-18bit",
     "64 levels per channel, 262144 colours, 16x16 threshold matrix per channel",
     kThreshold, kNoCount, 64, kRgb, Steps<64>, Threshold<halftone::OrderedRgb18Bit>, nullptr, {1012, 19, 666, 178}},
    {164, "BlueNoiseRgbN", "Blue noise RGB N", "blue-noise-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), 64x64 blue-noise mask per channel",
     kThreshold, kLevels, 0, kRgb, Ladder, ThresholdN<halftone::BlueNoiseRgbN>, nullptr, {}, {}, ShareRule::kOwn, kBlueNoiseRows},
    {200, "FloydSteinbergRgbN", "FS RGB N", "fs-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Floyd-Steinberg per channel",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::FloydSteinbergRgbN>,
     StreamedNWith<halftone::StreamFloydSteinbergRgbN>, {}, halftone::kFloydSteinberg.Taps(), kRoundedShares, kMatrixTileRows, kLinear},
    {201, "FloydSteinbergRgb3Bit", "FS RGB 3bit", "fs-rgb-3bit",
     "2 levels per channel, 8 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 2, kRgb, BlackAndWhite, DiffuseWith<halftone::FloydSteinbergRgb3Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb3Bit>, {1014, 8, 605, 93}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kLinear},
    {202, "FloydSteinbergRgb6Bit", "FS RGB 6bit", "fs-rgb-6bit",
     "4 levels per channel, 64 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 4, kRgb, Table<halftone::kPalette4>, DiffuseWith<halftone::FloydSteinbergRgb6Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb6Bit>, {1015, 9, 605, 110}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kSerpentine},
    {203, "FloydSteinbergRgb9Bit", "FS RGB 9bit", "fs-rgb-9bit",
     "8 levels per channel, 512 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 8, kRgb, Table<halftone::kPalette8>, DiffuseWith<halftone::FloydSteinbergRgb9Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb9Bit>, {1016, 10, 605, 127}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kSerpentine},
    {204, "FloydSteinbergRgb12Bit", "FS RGB 12bit", "fs-rgb-12bit",
     "16 levels per channel, 4096 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 16, kRgb, Table<halftone::kPalette16>, DiffuseWith<halftone::FloydSteinbergRgb12Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb12Bit>, {1017, 11, 605, 144}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kSerpentine},
    {205, "FloydSteinbergRgb15Bit", "FS RGB 15bit", "fs-rgb-15bit",
     "32 levels per channel, 32768 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 32, kRgb, Table<halftone::kPalette32>, DiffuseWith<halftone::FloydSteinbergRgb15Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb15Bit>, {1018, 12, 605, 161}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kSerpentine},
    {206, "FloydSteinbergRgb18Bit", "FS RGB 18bit", "fs-rgb-18bit",
     "64 levels per channel, 262144 colours, Floyd-Steinberg per channel",
     kDiffusion, kNoCount, 64, kRgb, Table<halftone::kPalette64>, DiffuseWith<halftone::FloydSteinbergRgb18Bit>,
     StreamedWith<halftone::StreamFloydSteinbergRgb18Bit>, {1019, 13, 605, 178}, halftone::kFloydSteinberg.Taps(), kScaledShares, kMatrixTileRows, kSerpentine},
    {300, "SierraRgbN", "Sierra RGB N", "sierra-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Sierra per channel",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::SierraRgbN>,
     StreamedNWith<halftone::StreamSierraRgbN>, {}, halftone::kSierra.Taps(), kRoundedShares, kMatrixTileRows, kLinear},
    {400, "JarvisJudiceNinkeRgbN", "JJN RGB N", "jjn-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Jarvis-Judice-Ninke per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::JarvisJudiceNinkeRgbN>,
     StreamedNWith<halftone::StreamJarvisJudiceNinkeRgbN>, {}, halftone::kJarvisJudiceNinke.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {500, "StuckiRgbN", "Stucki RGB N", "stucki-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Stucki per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::StuckiRgbN>,
     StreamedNWith<halftone::StreamStuckiRgbN>, {}, halftone::kStucki.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {600, "BurkesRgbN", "Burkes RGB N", "burkes-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Burkes per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::BurkesRgbN>,
     StreamedNWith<halftone::StreamBurkesRgbN>, {}, halftone::kBurkes.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {700, "AtkinsonRgbN", "Atkinson RGB N", "atkinson-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Atkinson (6/8 of each error passed on) per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::AtkinsonRgbN>,
     StreamedNWith<halftone::StreamAtkinsonRgbN>, {}, halftone::kAtkinson.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {800, "TwoRowSierraRgbN", "Sierra 2 RGB N", "sierra2-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), two-row Sierra per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::TwoRowSierraRgbN>,
     StreamedNWith<halftone::StreamTwoRowSierraRgbN>, {}, halftone::kTwoRowSierra.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {900, "SierraLiteRgbN", "Sierra L RGB N", "sierra-lite-rgb-n",
     "N + 1 levels per channel (multiples of 256/N), Sierra Lite per channel, nearest level, error conserving",
     kDiffusion, kLevels, 0, kRgb, Ladder, DiffuseNWith<halftone::SierraLiteRgbN>,
     StreamedNWith<halftone::StreamSierraLiteRgbN>, {}, halftone::kSierraLite.Taps(), kConservingShares, kMatrixTileRows, kStrength},
    {1001, "NearestPalette", "Palette nearest", "palette-nearest",
     "the palette's colours, each pixel its nearest colour, no dithering",
     kThreshold, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, {}, ShareRule::kOwn, kMatrixTileRows, kLinearDevice,
     ThresholdPaletteWith<halftone::NearestPalette>, nullptr},
    {1016, "OrderedPalette16x16", "Palette 16x16", "palette-bayer16",
     "the palette's colours, 16x16 threshold matrix offset, nearest colour",
     kThreshold, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, {}, ShareRule::kOwn, kMatrixTileRows, kDevice,
     ThresholdPalette<halftone::OrderedPalette16x16>, nullptr},
    {1030, "FloydSteinbergPalette", "Palette FS", "palette-fs",
     "the palette's colours, Floyd-Steinberg error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kFloydSteinberg.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::FloydSteinbergPalette>,
     StreamedPalette<halftone::StreamFloydSteinbergPalette>},
    {1031, "SierraPalette", "Palette Sierra", "palette-sierra",
     "the palette's colours, Sierra error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kSierra.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::SierraPalette>,
     StreamedPalette<halftone::StreamSierraPalette>},
    {1032, "SierraLitePalette", "Palette Sierra L", "palette-sierra-lite",
     "the palette's colours, Sierra Lite error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kSierraLite.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::SierraLitePalette>,
     StreamedPalette<halftone::StreamSierraLitePalette>},
    {1033, "JarvisJudiceNinkePalette", "Palette JJN", "palette-jjn",
     "the palette's colours, Jarvis-Judice-Ninke error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kJarvisJudiceNinke.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::JarvisJudiceNinkePalette>,
     StreamedPalette<halftone::StreamJarvisJudiceNinkePalette>},
    {1034, "StuckiPalette", "Palette Stucki", "palette-stucki",
     "the palette's colours, Stucki error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kStucki.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::StuckiPalette>,
     StreamedPalette<halftone::StreamStuckiPalette>},
    {1035, "BurkesPalette", "Palette Burkes", "palette-burkes",
     "the palette's colours, Burkes error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kBurkes.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::BurkesPalette>,
     StreamedPalette<halftone::StreamBurkesPalette>},
    {1036, "AtkinsonPalette", "Palette Atkinson", "palette-atkinson",
     "the palette's colours, Atkinson (6/8 of each error passed on) error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kAtkinson.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::AtkinsonPalette>,
     StreamedPalette<halftone::StreamAtkinsonPalette>},
    {1037, "TwoRowSierraPalette", "Palette Sierra 2", "palette-sierra2",
     "the palette's colours, two-row Sierra error diffusion to the nearest colour, error conserving",
     kDiffusion, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, halftone::kTwoRowSierra.Taps(), kConservingShares, kMatrixTileRows, kStrengthDevice,
     DiffusePalette<halftone::TwoRowSierraPalette>,
     StreamedPalette<halftone::StreamTwoRowSierraPalette>},
    {1064, "BlueNoisePalette", "Palette blue noise", "palette-blue-noise",
     "the palette's colours, 64x64 blue-noise mask offset, nearest colour",
     kThreshold, kPalette, 0, kRgb, FromPalette, NeedsPalette, nullptr, {}, {}, ShareRule::kOwn, kBlueNoiseRows, kDevice,
     ThresholdPalette<halftone::BlueNoisePalette>, nullptr},
};
// clang-format on

}  // namespace

// The span looks into the static table, so it and pointers to its rows stay valid as long as the
// program runs. The rows stand in ascending order of code.
std::span<const MethodInfo> Methods() {
    return kMethods;
}

// Each code appears in one row only, so the first match is the only one. A new row must keep that
// up, or it would be hidden behind the earlier one.
const MethodInfo* FindMethod(int code) {
    const auto it = std::find_if(std::begin(kMethods), std::end(kMethods),
                                 [code](const MethodInfo& m) { return m.code == code; });
    // An unknown code gives null, which the caller has to check before use. The pointer is to the
    // table's own row and must not be freed.
    return it == std::end(kMethods) ? nullptr : &*it;
}

// Accepts either of two spellings: OrderedMono2x2 and bayer2 both find the row with code 2. The
// comparison is exact, upper and lower case included, and the caption is not searched.
const MethodInfo* FindMethod(std::string_view name) {
    const auto it =
        std::find_if(std::begin(kMethods), std::end(kMethods),
                     [name](const MethodInfo& m) { return m.function == name || m.name == name; });
    return it == std::end(kMethods) ? nullptr : &*it;
}

// The number of different values one channel may end up with, counted without building the list.
std::int32_t ValuesPerChannel(const MethodInfo& method, std::int32_t levelCount) {
    if (!method.TakesLevelCount()) return method.fixedValuesPerChannel;
    // N steps have N + 1 ends, so a count of 4 gives 5 values. A count of 256 would give 257, but
    // the last two both end up at 255, so the cut to 256 agrees with the duplicate that Ladder
    // removes.
    return std::min(levelCount + 1, std::int32_t{256});
}

// Tells whether the gray is to be written into the picture before the method runs. It expects
// options already cut by OptionsTaken, since it does not look at what the method supports.
bool LumaFirst(const halftone::MethodOptions& taken) {
    // With linear light the bytes are left alone, and the luma option still reaches the method in
    // the options. The strength is tested even for a row that does not take one; there it is the
    // default.
    return taken.luma && !taken.linear && halftone::IsStrength(taken.strength);
}

// Starts from default options and copies a field only if the row lists it, so one set of options
// can be used with any method. Asking a threshold method for the serpentine scan, for example,
// changes nothing.
halftone::MethodOptions OptionsTaken(const MethodInfo& method,
                                     const halftone::MethodOptions& options) {
    halftone::MethodOptions taken;
    if (method.Takes(MethodOption::kStrength)) taken.strength = options.strength;
    if (method.Takes(MethodOption::kLuma)) taken.luma = options.luma;
    if (method.Takes(MethodOption::kLinear)) taken.linear = options.linear;
    if (method.Takes(MethodOption::kSerpentine)) taken.serpentine = options.serpentine;
    return taken;
}

// Runs a method in place on the whole picture: the options are cut to the row's set, the gray is
// written if it is wanted, and the row's function does the rest. A palette row answers kNoMethod
// here, with the picture unchanged, because no palette row lists luma.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount, std::uint8_t* work,
                    std::int32_t width, std::int32_t height, halftone::PlaneAllocator& planes,
                    const halftone::MethodOptions& options) {
    // From here on only the cut options may be used; passing the caller's own would hand a method
    // choices that its row does not list.
    const halftone::MethodOptions taken = OptionsTaken(method, options);
    // Luma only changes which gray the method reads; a strength it would refuse leaves the
    // picture as it was, so its gray must not have been written either.
    if (LumaFirst(taken)) ToLumaGray(work, width, height);
    // The options still ask for luma after the gray has been written. Taking luma again would do
    // no harm, because a gray pixel keeps its value: for 100 in all three bytes the sum is 25600 +
    // 128, and the shift gives 100 again.
    return method.wholePicture(work, width, height, levelCount, taken, planes);
}

namespace {

// A palette diffusion's serpentine scan: its row's filter and the error-conserving shares, every
// palette method's, to the nearest colour.
bool ScansPalette(const MethodInfo& method, const halftone::MethodOptions& taken) {
    // Whole pictures and streams both ask this question, so the two forms of a method take the
    // same way. It must get the cut options, not the caller's.
    return method.Diffuses() && taken.serpentine;
}

// Describes the scan to the general scanner in place of the row's own function. Shares and output
// are the same for all palette diffusions, so what sets one apart from another here is the filter.
halftone::ScanMethod PaletteScan(const MethodInfo& method, const halftone::PaletteOutput& palette,
                                 const halftone::MethodOptions& taken) {
    halftone::ScanMethod scan;
    scan.filter = method.filter;
    // Has to match the shares the palette diffusion rows declare, which are all kConservingShares;
    // a row with another rule would be scanned with the wrong one.
    scan.shares = halftone::ScanShares::kConserving;
    scan.output = halftone::ScanOutput::kPalette;
    scan.palette = palette;
    // The serpentine choice itself travels in these options, so they must be passed on whole.
    scan.options = taken;
    return scan;
}

}  // namespace

// The general entry, for methods with and without a palette. It chooses among three ways: the
// overload above, the serpentine scanner, or the row's own palette function.
Applied ApplyMethod(const MethodInfo& method, std::int32_t levelCount,
                    const halftone::PaletteOutput& palette, std::uint8_t* work, std::int32_t width,
                    std::int32_t height, halftone::PlaneAllocator& planes,
                    const halftone::MethodOptions& options) {
    // Decided before the palette is looked at, so a method that needs none may be called with an
    // empty PaletteOutput.
    if (!method.NeedsPalette())
        return ApplyMethod(method, levelCount, work, width, height, planes, options);
    // Without colours there is no nearest one to choose. The pointer is tested first, because the
    // second test reads through it. The picture has not been touched at this point.
    if (palette.palette == nullptr || palette.palette->colours.empty()) return Applied::kNoMethod;
    const halftone::MethodOptions taken = OptionsTaken(method, options);
    // The row's own function is passed over for a serpentine scan, and the scanner's outcome goes
    // through Ran, so callers see the same answers on both ways.
    if (ScansPalette(method, taken))
        return Ran(halftone::ScanDiffuse(work, width, height, PaletteScan(method, palette, taken),
                                         planes));
    // Reached by the threshold palette methods and by the diffusions without the serpentine scan.
    // Every palette row fills this column, so no null test is needed.
    return method.paletteWhole(work, width, height, palette, taken, planes);
}

// The streaming counterpart of the palette overload of ApplyMethod, with the same cut of the
// options and the same choice of scanner. It is meant for the palette diffusions only.
std::unique_ptr<halftone::DiffusionStream> PaletteStream(const MethodInfo& method,
                                                         std::int32_t width, std::int32_t height,
                                                         const halftone::PaletteOutput& palette,
                                                         const halftone::MethodOptions& options,
                                                         std::int32_t bandRows) {
    const halftone::MethodOptions taken = OptionsTaken(method, options);
    // The scanner is given no band height, so bandRows has no effect on a serpentine stream.
    if (ScansPalette(method, taken))
        return halftone::StreamScan(width, height, PaletteScan(method, palette, taken));
    // The column is null in the nearest-colour, matrix and blue-noise palette rows, so the caller
    // must have chosen a row that diffuses.
    return method.paletteStream(width, height, palette, taken, bandRows);
}

// Only builds the text and shows nothing, so each caller decides where it goes. Floyd-Steinberg on
// a picture of 640 x 480 gives: not enough memory for Quenby FS on 640 x 480.
std::string NoMemoryMessage(std::string_view method, std::int32_t width, std::int32_t height) {
    // The view is made into a string first, because the chain of + needs a std::string to join the
    // pieces.
    return "not enough memory for " + std::string(method) + " on " + std::to_string(width) + " x " +
           std::to_string(height);
}

}  // namespace pipeline
